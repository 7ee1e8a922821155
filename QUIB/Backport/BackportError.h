#pragma once
// The error of the backport bridge, which lets the older engine run runtime
// kernels. It reaches the engine's caller unchanged.

#include <cstdint>
#include <exception>
#include <string>

namespace TarselRuntime {

class BackportError : public std::exception {
public:
  enum class Kind { unsupportedType, unsupportedValue, scalarTypeConversionFailed, unsupportedKernelType, unexpectedCallable };

  static BackportError unsupportedType() { return {Kind::unsupportedType, 0, "Backport: unsupported type"}; }
  static BackportError unsupportedValue() { return {Kind::unsupportedValue, 0, "Backport: unsupported value"}; }
  /// "Backport: scalar type conversion failed for serializedId <id>".
  static BackportError scalarTypeConversionFailed(uint32_t serializedId);
  static BackportError unsupportedKernelType() {
    return {Kind::unsupportedKernelType, 0, "Backport: unsupported kernel type"};
  }
  static BackportError unexpectedCallable() { return {Kind::unexpectedCallable, 0, "Backport: unexpected callable"}; }

  Kind kind() const { return kind_; }
  /// The identifier that failed to convert (scalarTypeConversionFailed only).
  uint32_t serializedId() const { return serializedId_; }
  const char *what() const noexcept override { return message_.c_str(); }

private:
  BackportError(Kind kind, uint32_t serializedId, std::string message)
      : kind_(kind), serializedId_(serializedId), message_(std::move(message)) {}

  Kind kind_;
  uint32_t serializedId_;
  std::string message_;
};

} // namespace TarselRuntime
