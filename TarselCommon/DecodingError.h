#pragma once
// The error of reading log events and their parts from JSON.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace TarselCommon {

class DecodingError : public std::exception {
public:
  enum class Kind {
    /// A value has the wrong JSON type, or an enumeration object does not
    /// hold exactly one case member.
    typeMismatch,
    /// A required value is JSON null.
    valueNotFound,
    /// A required object member is missing.
    keyNotFound,
    /// The text is not JSON, nests too deeply, or a number is not an integer
    /// or does not fit its field.
    dataCorrupted,
  };

  /// The text of an enumeration object that holds no case member or more
  /// than one.
  static constexpr std::string_view invalidNumberOfKeysMessage =
      "Invalid number of keys found, expected one.";

  DecodingError(Kind kind, std::vector<std::string> codingPath, std::string message)
      : kind_(kind), codingPath_(std::move(codingPath)), message_(std::move(message)) {}

  Kind kind() const noexcept { return kind_; }
  /// Member names and array indices (in decimal) from the decoded root to the
  /// value at fault.
  const std::vector<std::string> &codingPath() const noexcept { return codingPath_; }
  /// The coding path joined with ".", empty at the root.
  std::string codingPathText() const;
  const std::string &message() const noexcept { return message_; }
  const char *what() const noexcept override { return message_.c_str(); }

private:
  Kind kind_;
  std::vector<std::string> codingPath_;
  std::string message_;
};

} // namespace TarselCommon
