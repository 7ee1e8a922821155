#pragma once
// The errors of the compiler driver: `Compiler::Errors`, the one error type
// of every driver operation, and `FileWriteError`, the file-writing failure
// of the output writer (a platform error code without further detail).

#include <exception>
#include <string>
#include <vector>

namespace TarselCompiler::Compiler {

class Errors : public std::exception {
public:
  enum class Kind {
    notADirectory,
    segmenterError,
    delegateCompilerError,
    unknownCompilerError,
    invalidValue,
    notImplementedError,
    noDelegateSymbols,
  };

  static Errors notADirectory(std::string url);
  static Errors segmenterError(std::exception_ptr error);
  static Errors delegateCompilerError(std::string id, std::exception_ptr error);
  static Errors unknownCompilerError(std::vector<std::string> diagnostics);
  static Errors invalidValue(std::string message);
  static Errors notImplementedError();
  static Errors noDelegateSymbols();

  Kind kind() const noexcept { return kind_; }
  /// The URL of notADirectory, the delegate id of delegateCompilerError, the
  /// message of invalidValue; empty otherwise.
  const std::string &text() const noexcept { return text_; }
  const std::vector<std::string> &diagnostics() const noexcept { return diagnostics_; }
  /// The plug-in's error of segmenterError and delegateCompilerError.
  std::exception_ptr underlyingError() const noexcept { return underlying_; }

  /// The payload as text: the message of invalidValue, the diagnostics one a
  /// line, the plug-in's own message, or the case name when there is none.
  const char *what() const noexcept override { return description_.c_str(); }

private:
  Errors(Kind kind, std::string text, std::vector<std::string> diagnostics, std::exception_ptr underlying);

  Kind kind_;
  std::string text_;
  std::vector<std::string> diagnostics_;
  std::exception_ptr underlying_;
  std::string description_;
};

/// A file the output writer could not write. `code` is the platform's
/// file-writing error code: unsupportedURLScheme or unknownWriteFailure.
class FileWriteError : public std::exception {
public:
  static constexpr int unknownWriteFailure = 512;
  static constexpr int unsupportedURLScheme = 518;

  explicit FileWriteError(int code);
  int code() const noexcept { return code_; }
  const char *what() const noexcept override { return description_.c_str(); }

private:
  int code_;
  std::string description_;
};

} // namespace TarselCompiler::Compiler
