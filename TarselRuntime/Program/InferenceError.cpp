#include "TarselRuntime/Program/InferenceError.h"

#include <stdexcept>

namespace TarselRuntime {

InferenceError::InferenceError(Location location, std::exception_ptr underlyingError)
    : location_(std::move(location)), underlyingError_(std::move(underlyingError)) {
  describe();
}

void InferenceError::setUnderlyingError(std::exception_ptr underlyingError) {
  underlyingError_ = std::move(underlyingError);
  describe();
}

void InferenceError::rethrowUnderlyingError() const {
  if (underlyingError_)
    std::rethrow_exception(underlyingError_);
  throw std::runtime_error(errorText(underlyingError_));
}

std::string InferenceError::errorText(const std::exception_ptr &error) {
  if (!error)
    return "Unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception &exception) {
    return exception.what();
  } catch (...) {
    return "Unknown error";
  }
}

void InferenceError::describe() {
  description_ = "(loc: " + location_.description() + ", error: " + errorText(underlyingError_) + ")";
}

} // namespace TarselRuntime
