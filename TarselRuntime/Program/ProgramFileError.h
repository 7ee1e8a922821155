#pragma once
// Errors of reading a program file: the file could not be opened or mapped
// (with the system's error number), or its contents are malformed.

#include <exception>
#include <string>
#include <system_error>

namespace TarselRuntime {

class ProgramFileError : public std::exception {
public:
  enum class Kind {
    /// Opening, inspecting or mapping the file failed; `errorCode` says why.
    system,
    /// The file is not a well-formed program: bad header, version, tables or
    /// an index out of range.
    malformed,
  };

  static ProgramFileError system(int errorNumber, std::string message) {
    return ProgramFileError(Kind::system, std::move(message), errorNumber);
  }
  static ProgramFileError malformed(std::string message) {
    return ProgramFileError(Kind::malformed, std::move(message), 0);
  }

  Kind kind() const { return kind_; }
  /// The POSIX error number of a system failure, 0 otherwise.
  int errorNumber() const { return errorNumber_; }
  std::error_code errorCode() const { return {errorNumber_, std::generic_category()}; }
  const std::string &message() const { return message_; }
  const char *what() const noexcept override { return message_.c_str(); }

private:
  ProgramFileError(Kind kind, std::string message, int errorNumber)
      : kind_(kind), message_(std::move(message)), errorNumber_(errorNumber) {}

  Kind kind_;
  std::string message_;
  int errorNumber_;
};

} // namespace TarselRuntime
