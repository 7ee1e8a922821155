#pragma once
// The error of every CPU kernel (type inference and value inference alike)
// and of the call table for a symbol it cannot bind: the kernel's name and
// what was wrong, either invalid parameters (with a detail message) or an
// element type the kernel has no loop for.

#include "TarselRuntime/ScalarType.h"

#include <exception>
#include <string>
#include <variant>

namespace TarselRuntime {

class KernelError : public std::exception {
public:
  /// The call's parameters were invalid; `message` says how.
  struct InvalidParameters {
    std::string message;
    friend bool operator==(const InvalidParameters &, const InvalidParameters &) = default;
  };
  /// The kernel does not handle this element type.
  struct UnsupportedType {
    ScalarType scalarType;
    friend bool operator==(const UnsupportedType &, const UnsupportedType &) = default;
  };
  using Kind = std::variant<InvalidParameters, UnsupportedType>;

  KernelError(std::string kernelName, Kind kind)
      : kernelName_(std::move(kernelName)), kind_(std::move(kind)),
        description_(makeDescription(kernelName_, kind_)) {}

  static KernelError invalidParameters(std::string kernelName, std::string message) {
    return KernelError(std::move(kernelName), InvalidParameters{std::move(message)});
  }
  static KernelError unsupportedType(std::string kernelName, ScalarType scalarType) {
    return KernelError(std::move(kernelName), UnsupportedType{scalarType});
  }

  const std::string &kernelName() const { return kernelName_; }
  const Kind &kind() const { return kind_; }
  /// The detail message of an invalid-parameters error, else null.
  const std::string *invalidParametersMessage() const {
    const auto *p = std::get_if<InvalidParameters>(&kind_);
    return p ? &p->message : nullptr;
  }

  /// "Kernel <name> invoked with invalid parameters. <message>" or
  /// "Kernel <name> does not support scalar type <type>."
  const std::string &errorDescription() const { return description_; }
  const char *what() const noexcept override { return description_.c_str(); }

private:
  static std::string makeDescription(const std::string &kernelName, const Kind &kind) {
    if (const auto *p = std::get_if<InvalidParameters>(&kind))
      return "Kernel " + kernelName + " invoked with invalid parameters. " + p->message;
    const auto &u = std::get<UnsupportedType>(kind);
    return "Kernel " + kernelName + " does not support scalar type " +
           std::string(TarselNumerics::name(u.scalarType)) + ".";
  }

  std::string kernelName_;
  Kind kind_;
  std::string description_;
};

} // namespace TarselRuntime
