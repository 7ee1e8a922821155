#pragma once
// The error of a program operation that failed while an inference function
// ran: the operation's source location and the error it raised.

#include "TarselRuntime/Program/Location.h"

#include <exception>
#include <string>

namespace TarselRuntime {

class InferenceError : public std::exception {
public:
  InferenceError(Location location, std::exception_ptr underlyingError);

  /// The failing operation's source location.
  const Location &location() const noexcept { return location_; }

  /// The error the operation raised.
  const std::exception_ptr &underlyingError() const noexcept { return underlyingError_; }
  void setUnderlyingError(std::exception_ptr underlyingError);
  /// Throws the underlying error.
  [[noreturn]] void rethrowUnderlyingError() const;

  /// "(loc: " + the location's text + ", error: " + the underlying error's
  /// text + ")".
  const std::string &errorDescription() const noexcept { return description_; }
  const char *what() const noexcept override { return description_.c_str(); }

  /// The text of an error: what() of a std::exception, "Unknown error" for
  /// anything else or for no error.
  static std::string errorText(const std::exception_ptr &error);

private:
  void describe();

  Location location_;
  std::exception_ptr underlyingError_;
  std::string description_;
};

} // namespace TarselRuntime
