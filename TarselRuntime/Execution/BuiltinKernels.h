#pragma once
// The kernels built into the kernel framework itself: they allocate a
// program's context objects and move values between the asynchronous
// machinery (tasks, async tensors, compute streams) and ordinary registers.
// They are found by op name before any kernel library is asked.
//
//   "AsyncTensor.await"      suspendingInferValue  1 -> 1
//   "barrier"                inferValue            none -> the compute stream
//   "Context.alloc"          inferValue            none -> a context
//   "Future.await"           suspendingInferValue  n -> n
//   "Task.awaitable_result"  inferValue            1 task -> 1 task result
//
// The waiting kernels run as tasks on the process-wide executor: a value
// that is already there is passed on at once; an unfinished one suspends the
// call, which holds no thread until the value's event completes.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelDescriptor.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TarselRuntime {

/// The error of the built-in kernels: a kind, the kernel's op name and a
/// message. what() is "<name>: <message>".
class BuiltinCallableError : public std::exception {
public:
  enum class Kind : uint8_t { invalidType, invalidArity, invalidAttribute };

  BuiltinCallableError(Kind kind, std::string name, std::string message);

  static BuiltinCallableError invalidType(std::string name, std::string message) {
    return BuiltinCallableError(Kind::invalidType, std::move(name), std::move(message));
  }
  static BuiltinCallableError invalidArity(std::string name, std::string message) {
    return BuiltinCallableError(Kind::invalidArity, std::move(name), std::move(message));
  }
  static BuiltinCallableError invalidAttribute(std::string name, std::string message) {
    return BuiltinCallableError(Kind::invalidAttribute, std::move(name), std::move(message));
  }

  Kind kind() const noexcept { return data_->kind; }
  const std::string &name() const noexcept { return data_->name; }
  const std::string &message() const noexcept { return data_->message; }
  const char *what() const noexcept override { return data_->description.c_str(); }

  friend bool operator==(const BuiltinCallableError &a, const BuiltinCallableError &b) {
    return a.kind() == b.kind() && a.name() == b.name() && a.message() == b.message();
  }

private:
  struct Data {
    Kind kind;
    std::string name;
    std::string message;
    std::string description;
  };
  std::shared_ptr<const Data> data_;
};

/// Encoding a barrier onto a compute stream needs a GPU interface this
/// system does not have. The text is kept for callers that want to say so;
/// the barrier kernel itself never reports it (it does no work on the CPU).
inline constexpr std::string_view barrierEncodingUnavailableMessage =
    "Can't encode barrier to compute stream when Glyra is unavailable";

/// The built-in kernel whose op name is exactly `name`, or none.
std::optional<Callable> builtinKernel(std::string_view name);
/// The built-in kernel for the descriptor's op name, or none.
std::optional<Callable> builtinKernel(const Kernel::Descriptor &descriptor);

} // namespace TarselRuntime
