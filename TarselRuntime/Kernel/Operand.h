#pragma once
// The value of one interpreter register. A register holds an optional
// Operand; an empty register holds nothing. Copying an operand retains its
// payload's references; overwriting or emptying a register releases them.

#include "TarselRuntime/Arrays/Scalar.h"
#include "TarselRuntime/Arrays/SharedBytes.h"
#include "TarselRuntime/Arrays/SharedMaskedTensor.h"
#include "TarselRuntime/Arrays/UnsafeNDArrayReference.h"
#include "TarselRuntime/Kernel/AsyncTensorReference.h"
#include "TarselRuntime/Program/ComputeStream.h"
#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Program/PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

namespace TarselRuntime {

/// The typed slots that carry state between the phases of an executable.
class Context;
/// An asynchronous run whose result is a list of optional operands or an
/// error.
class OperandTask;

/// Any reference-counted object, such as a kernel's state.
using CustomObject = std::shared_ptr<void>;

/// One output of an asynchronous task.
struct TaskResult {
  std::shared_ptr<OperandTask> task;
  int64_t index = 0;
};

class Operand {
public:
  enum class Kind : uint8_t {
    scalar,
    ndArray,
    asyncTensor,
    type,
    dataSegment,
    custom,
    context,
    image,
    computeStream,
    sharedMaskedTensor,
    task,
    taskResult,
  };

  // The payload alternatives, in the order of Kind.
  using Storage =
      std::variant<Scalar, UnsafeNDArrayReference, AsyncTensorReference,
                   std::shared_ptr<const OperandType>, SharedBytes, CustomObject,
                   std::shared_ptr<Context>, std::shared_ptr<PixelBuffer>,
                   std::shared_ptr<ComputeStream>, SharedMaskedTensor,
                   std::shared_ptr<OperandTask>, TaskResult>;

  Operand(Scalar value) : storage_(std::move(value)) {}
  Operand(UnsafeNDArrayReference value) : storage_(std::move(value)) {}
  Operand(AsyncTensorReference value) : storage_(std::move(value)) {}
  Operand(OperandType value)
      : storage_(std::make_shared<const OperandType>(std::move(value))) {}
  Operand(std::shared_ptr<const OperandType> value) : storage_(std::move(value)) {}
  Operand(SharedBytes value) : storage_(std::move(value)) {}
  static Operand custom(CustomObject object) {
    return Operand(Storage(std::in_place_index<5>, std::move(object)));
  }
  Operand(std::shared_ptr<Context> value) : storage_(std::move(value)) {}
  Operand(std::shared_ptr<PixelBuffer> value) : storage_(std::move(value)) {}
  Operand(std::shared_ptr<ComputeStream> value) : storage_(std::move(value)) {}
  Operand(SharedMaskedTensor value) : storage_(std::move(value)) {}
  Operand(std::shared_ptr<OperandTask> value) : storage_(std::move(value)) {}
  Operand(TaskResult value) : storage_(std::move(value)) {}

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  const Storage &storage() const { return storage_; }

  /// The payload of a given kind, or null.
  template <Kind K> const auto *getIf() const {
    return std::get_if<static_cast<std::size_t>(K)>(&storage_);
  }
  template <Kind K> auto *getIf() { return std::get_if<static_cast<std::size_t>(K)>(&storage_); }

  static std::string_view kindName(Kind kind);

private:
  explicit Operand(Storage storage) : storage_(std::move(storage)) {}

  Storage storage_;
};

/// The register file of one function activation.
using Register = std::optional<Operand>;
using RegisterSpan = std::span<Register>;
using ConstRegisterSpan = std::span<const Register>;

} // namespace TarselRuntime
