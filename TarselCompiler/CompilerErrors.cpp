#include "TarselCompiler/CompilerErrors.h"

namespace TarselCompiler::Compiler {

namespace {

std::string messageOf(const std::exception_ptr &error) {
  if (!error)
    return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &caught) {
    return caught.what();
  } catch (...) {
    return "unknown error";
  }
}

} // namespace

Errors::Errors(Kind kind, std::string text, std::vector<std::string> diagnostics,
               std::exception_ptr underlying)
    : kind_(kind), text_(std::move(text)), diagnostics_(std::move(diagnostics)),
      underlying_(std::move(underlying)) {
  switch (kind_) {
  case Kind::notADirectory: description_ = "notADirectory: " + text_; break;
  case Kind::segmenterError: description_ = "segmenterError: " + messageOf(underlying_); break;
  case Kind::delegateCompilerError:
    description_ = "delegateCompilerError(" + text_ + "): " + messageOf(underlying_);
    break;
  case Kind::unknownCompilerError:
    description_ = "unknownCompilerError";
    for (const std::string &line : diagnostics_)
      description_ += "\n" + line;
    break;
  case Kind::invalidValue: description_ = text_; break;
  case Kind::notImplementedError: description_ = "notImplementedError"; break;
  case Kind::noDelegateSymbols: description_ = "noDelegateSymbols"; break;
  }
}

Errors Errors::notADirectory(std::string url) { return Errors(Kind::notADirectory, std::move(url), {}, nullptr); }
Errors Errors::segmenterError(std::exception_ptr error) {
  return Errors(Kind::segmenterError, {}, {}, std::move(error));
}
Errors Errors::delegateCompilerError(std::string id, std::exception_ptr error) {
  return Errors(Kind::delegateCompilerError, std::move(id), {}, std::move(error));
}
Errors Errors::unknownCompilerError(std::vector<std::string> diagnostics) {
  return Errors(Kind::unknownCompilerError, {}, std::move(diagnostics), nullptr);
}
Errors Errors::invalidValue(std::string message) {
  return Errors(Kind::invalidValue, std::move(message), {}, nullptr);
}
Errors Errors::notImplementedError() { return Errors(Kind::notImplementedError, {}, {}, nullptr); }
Errors Errors::noDelegateSymbols() { return Errors(Kind::noDelegateSymbols, {}, {}, nullptr); }

FileWriteError::FileWriteError(int code)
    : code_(code), description_("The file could not be written (error " + std::to_string(code) + ").") {}

} // namespace TarselCompiler::Compiler
