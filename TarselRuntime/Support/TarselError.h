#pragma once
// The error type of the runtime's programming interface: bad, missing or
// unsupported values given by a caller, and memory the system refused.
// Kernels throw KernelError instead.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace TarselRuntime {

class TarselError : public std::exception {
public:
  enum class Kind {
    invalidValue,
    missingValue,
    unsupported,
    /// An allocation was refused; the message names its size.
    outOfMemory,
  };

  TarselError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  static TarselError invalidValue(std::string message) {
    return TarselError(Kind::invalidValue, std::move(message));
  }
  static TarselError missingValue(std::string message) {
    return TarselError(Kind::missingValue, std::move(message));
  }
  static TarselError unsupported(std::string message) {
    return TarselError(Kind::unsupported, std::move(message));
  }
  /// "Cannot allocate <byteCount> bytes for <subject>."
  static TarselError outOfMemory(int64_t byteCount, std::string_view subject) {
    return TarselError(Kind::outOfMemory, "Cannot allocate " + std::to_string(byteCount) +
                                              " bytes for " + std::string(subject) + ".");
  }

  Kind kind() const { return kind_; }
  const std::string &message() const { return message_; }
  /// The error description is the thrower's message.
  const char *what() const noexcept override { return message_.c_str(); }
  /// The failure reason is the kind's text.
  std::string_view failureReason() const { return description(kind_); }

  static constexpr std::string_view description(Kind kind) {
    switch (kind) {
    case Kind::invalidValue: return "Invalid value";
    case Kind::missingValue: return "Missing value";
    case Kind::unsupported: return "Unsupported";
    case Kind::outOfMemory: return "Out of memory";
    }
    return "Unknown";
  }

private:
  Kind kind_;
  std::string message_;
};

} // namespace TarselRuntime
