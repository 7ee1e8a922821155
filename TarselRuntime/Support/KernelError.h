#pragma once
// The error of every CPU kernel (type inference and value inference alike)
// and of the call table for a symbol it cannot bind: the kernel's name and
// what was wrong, either invalid parameters (with a detail message) or an
// element type the kernel has no loop for.
//
// The name, kind and description live in one shared immutable record, so
// copies (as exceptions are copied when thrown and rethrown) share the
// strings and never throw.

#include "TarselRuntime/Support/ScalarType.h"
#include "TarselRuntime/Support/TarselError.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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
      : data_(std::make_shared<const Data>(std::move(kernelName), std::move(kind))) {}

  // Moving copies too, so a moved-from error still has its description.
  KernelError(const KernelError &) noexcept = default;
  KernelError &operator=(const KernelError &) noexcept = default;

  static KernelError invalidParameters(std::string kernelName, std::string message) {
    return KernelError(std::move(kernelName), InvalidParameters{std::move(message)});
  }
  static KernelError unsupportedType(std::string kernelName, ScalarType scalarType) {
    return KernelError(std::move(kernelName), UnsupportedType{scalarType});
  }

  const std::string &kernelName() const { return data_->kernelName; }
  const Kind &kind() const { return data_->kind; }
  /// The detail message of an invalid-parameters error, else null.
  const std::string *invalidParametersMessage() const {
    const auto *p = std::get_if<InvalidParameters>(&data_->kind);
    return p ? &p->message : nullptr;
  }

  /// "Kernel <name> invoked with invalid parameters. <message>" or
  /// "Kernel <name> does not support scalar type <type>."
  const std::string &errorDescription() const { return data_->description; }
  const char *what() const noexcept override { return data_->description.c_str(); }

  /// Same kernel name and kind.
  friend bool operator==(const KernelError &a, const KernelError &b) {
    return a.kernelName() == b.kernelName() && a.kind() == b.kind();
  }

private:
  struct Data {
    Data(std::string name, Kind k)
        : kernelName(std::move(name)), kind(std::move(k)),
          description(makeDescription(kernelName, kind)) {}
    std::string kernelName;
    Kind kind;
    std::string description;
  };

  static std::string makeDescription(const std::string &kernelName, const Kind &kind) {
    if (const auto *p = std::get_if<InvalidParameters>(&kind))
      return "Kernel " + kernelName + " invoked with invalid parameters. " + p->message;
    const auto &u = std::get<UnsupportedType>(kind);
    return "Kernel " + kernelName + " does not support scalar type " +
           std::string(TarselNumerics::name(u.scalarType)) + ".";
  }

  std::shared_ptr<const Data> data_;
};

/// Runs `body` and returns its result. A TarselError it throws (a refusal of
/// the array, storage or operand layers below the kernels) is thrown again as
/// a KernelError (invalidParameters) of `kernelName` with the same message,
/// so that every failure a program's operands cause reaches the program as
/// the kernel's own. KernelErrors and other errors pass through unchanged.
template <class Body> decltype(auto) asKernelError(std::string_view kernelName, Body &&body) {
  try {
    return std::forward<Body>(body)();
  } catch (const TarselError &error) {
    throw KernelError::invalidParameters(std::string(kernelName), error.message());
  }
}

static_assert(std::is_nothrow_copy_constructible_v<KernelError> &&
                  std::is_nothrow_copy_assignable_v<KernelError>,
              "exceptions must copy without throwing");

} // namespace TarselRuntime
