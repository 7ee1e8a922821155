#pragma once
// The operand records of the newer kernel interface and the entry checks
// with which every CPU kernel starts.
//
// Kernel::Inputs and Kernel::Outputs are what value-inference and encoding
// closures receive, Kernel::InputTypes and Kernel::OutputTypes what
// type-inference closures receive. Each is a window on the register file of
// the running call (an OperandList or MutableOperandList): it owns no
// operand and reads and writes the call's registers in place. Positions and
// register numbers are checked before a register is touched (TarselError);
// asking for an array or a value where the register holds something else
// throws TarselError naming the position and what the register holds.
//
// The entry checks throw KernelError (invalidParameters) with the texts
// that reach the user, e.g. "Expected 2 inputs, but got 3.".

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/Scalar.h"
#include "TarselRuntime/Arrays/SharedMaskedTensor.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/KernelDescriptor.h"
#include "TarselRuntime/Kernel/OperandList.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace TarselRuntime::Kernel {

/// The inputs of value inference and encoding.
class Inputs {
public:
  Inputs(std::span<const Register> registers, std::span<const uint32_t> operandIndices)
      : operands_(registers, operandIndices) {}
  explicit Inputs(OperandList operands) : operands_(operands) {}

  const OperandList &operands() const { return operands_; }
  int64_t count() const { return operands_.count(); }

  /// A borrowed view of input i, which must hold an array (shared or
  /// unowned) or an image.
  InferenceValue::View operator[](int64_t position) const;
  /// The read view of the array in input i, over its storage.
  NDArrayRawView rawTensorView(int64_t position) const { return operands_.rawTensorView(position); }
  /// The same view, or none when input i holds anything else.
  std::optional<NDArrayRawView> rawTensorViewIfPresent(int64_t position) const {
    return operands_.rawTensorViewIfPresent(position);
  }
  /// The scalar in input i; none when i is not a position of the list or
  /// the input is not a scalar.
  std::optional<Scalar> scalar(int64_t position) const;
  /// Input i as a shared array: a stored shared array is copied, an
  /// unowned view takes shared ownership of its storage.
  SharedNDArray tensorReference(int64_t position) const { return operands_.sharedNDArray(position); }
  /// The shape and scalar type of an array value or array type in input i.
  std::optional<TensorShapeAndType> tensorShapeAndType(int64_t position) const {
    return operands_.tensorShapeAndType(position);
  }
  /// Read views of both arrays of the masked tensor (sparse with bitmask)
  /// in input i, over their storage; the register keeps the tensor alive.
  /// Throws TarselError (invalidValue) "Asked for SharedMaskedTensor operand
  /// but operand was <what the register holds>" for any other operand, and
  /// "... was nil" for an empty register or a position past the list.
  SharedMaskedTensor::RawView sharedMaskedTensorRawView(int64_t position) const;

private:
  OperandList operands_;
};

/// The inputs of type inference: types of values still to be computed, or
/// the values themselves where already known (parameters).
class InputTypes {
public:
  InputTypes(std::span<const Register> registers, std::span<const uint32_t> operandIndices)
      : operands_(registers, operandIndices) {}
  explicit InputTypes(OperandList operands) : operands_(operands) {}

  const OperandList &operands() const { return operands_; }
  int64_t count() const { return operands_.count(); }

  /// The value descriptor of an array or image type in input i. A type of
  /// any other kind is logged ("Cannot convert operand of type <type> to
  /// ValueDescriptor") and gives none; so does any operand that is not a
  /// type.
  std::optional<InferenceValue::Descriptor> descriptor(int64_t position) const;
  /// None for an empty register; otherwise a borrowed view of the value,
  /// which must be an array or an image (a type is not a value).
  std::optional<InferenceValue::View> parameterValue(int64_t position) const;
  /// The array type or image type in input i; none for anything else.
  std::optional<NDArrayDescriptor> ndArrayDescriptor(int64_t position) const {
    return operands_.tensorRequirements(position);
  }
  std::optional<ImageDescriptor> imageDescriptor(int64_t position) const;
  std::optional<TensorShapeAndType> tensorShapeAndType(int64_t position) const {
    return operands_.tensorShapeAndType(position);
  }
  /// The type of a masked tensor (its bitmask and values descriptors) when
  /// input i holds one as a type; none for anything else.
  std::optional<SharedMaskedTensorRequirements> sharedMaskedTensorRequirements(int64_t position) const;

private:
  OperandList operands_;
};

/// The outputs of value inference and encoding.
class Outputs {
public:
  Outputs(std::span<Register> registers, std::span<const uint32_t> operandIndices)
      : operands_(registers, operandIndices) {}
  explicit Outputs(MutableOperandList operands) : operands_(operands) {}

  const MutableOperandList &operands() const { return operands_; }
  int64_t count() const { return operands_.count(); }

  /// The writable view of the array in output i, in place.
  NDArrayMutableRawView mutableRawTensorView(int64_t position) const {
    return operands_.mutableRawTensorView(position);
  }
  /// A writable view of the array or image now in output i; the register
  /// keeps its value (an array over read-only storage is first replaced by
  /// a private copy, as in mutableRawTensorView).
  InferenceValue::MutableView take(int64_t position) const;
  /// Stores the value into output i's register, releasing what it held.
  void set(int64_t position, InferenceValue value) const {
    operands_.store(position, std::move(value).takeOperand());
  }

private:
  MutableOperandList operands_;
};

/// The outputs of type inference, with the call's descriptor.
class OutputTypes {
public:
  OutputTypes(std::span<Register> registers, std::span<const uint32_t> operandIndices,
              Descriptor descriptor)
      : operands_(registers, operandIndices), descriptor_(std::move(descriptor)) {}
  OutputTypes(MutableOperandList operands, Descriptor descriptor)
      : operands_(operands), descriptor_(std::move(descriptor)) {}

  const MutableOperandList &operands() const { return operands_; }
  const Descriptor &descriptor() const { return descriptor_; }
  int64_t count() const { return operands_.count(); }

  /// Stores the type into output i's register (an array descriptor as an
  /// array type, an image descriptor as an image type), releasing what the
  /// register held.
  void setDescriptor(int64_t position, const InferenceValue::Descriptor &descriptor) const {
    operands_.store(position, Operand(descriptor.operandType()));
  }
  /// The current type of the k-th in-out output (counting from 0) of the
  /// call's symbol: from an array value (its layout) or from a type as
  /// InputTypes::descriptor gives it. None when the symbol has no such
  /// output or its register holds anything else; an in-out output at or
  /// past count() is refused.
  std::optional<InferenceValue::Descriptor> descriptorAtInout(int64_t inoutIndex) const;

private:
  MutableOperandList operands_;
  Descriptor descriptor_;
};

// Entry checks. `name` is the kernel's op name; every refusal is a
// KernelError (invalidParameters) for that kernel.

/// "Expected 1 input, but got 0." / "Expected 2 inputs, but got 3."
void validateInputCount(std::string_view name, int64_t expected, int64_t actual);
/// "Expected 1 output, but got 0." / "Expected 2 output, but got 1." (the
/// plural is not used for outputs).
void validateOutputCount(std::string_view name, int64_t expected, int64_t actual);

/// The shape and scalar type of input `index`, an array value or an array
/// type; "Expected an NDArray input at index <i>." otherwise (also for an
/// index that is not a position of the list).
TensorShapeAndType requireNDArrayInput(std::string_view name, int64_t index, const Inputs &inputs);
TensorShapeAndType requireNDArrayInput(std::string_view name, int64_t index,
                                       const InputTypes &inputs);

/// The read view of input `index` after checking, in this order: that it
/// is an array ("Expected an NDArray input at index <i>."), that its shape
/// equals `shape` when given ("Expected input at index <i> to have shape
/// [..], but it has shape [..]."), and that its scalar type is
/// `scalarType` when given ("Expected input at index <i> to have scalar
/// type <t>, but it has scalar type <u>.").
NDArrayRawView validateInput(std::string_view name, int64_t index,
                             std::optional<ScalarType> scalarType,
                             std::optional<std::span<const int64_t>> shape, const Inputs &inputs);

} // namespace TarselRuntime::Kernel
