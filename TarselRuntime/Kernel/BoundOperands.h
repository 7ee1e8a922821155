#pragma once
// The operand lists of the register kernel interface: a window onto the
// interpreter's register file for one kernel call.
//
// - BoundOperands: the inputs of value inference, initialize and prepare
//   (read only).
// - MutableBoundOperands: the outputs of value inference and encoding value
//   inference (writable).
// - OperandTypes: the inputs of type inference and reshape (read only;
//   registers hold types or, for values known early, arrays).
// - TypeInferenceResult: the outputs of type inference (writable), with the
//   call's kernel descriptor.
//
// Each wraps an OperandList or MutableOperandList, so positions and register
// numbers are checked before any register is touched. The lists own
// nothing and are copied by value. Views handed out alias the registers'
// storage: writes through a mutable view reach every holder of the storage.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Arrays/UniqueNDArray.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/LegacyKernelDescriptor.h"
#include "TarselRuntime/Kernel/OperandList.h"
#include "TarselRuntime/Program/ImageDescriptor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace TarselRuntime {

class OwnedInputs;
class OwnedOutputs;
class OwnedInputTypes;

class BoundOperands {
public:
  BoundOperands(std::span<const Register> registers, std::span<const uint32_t> operandIndices)
      : operands_(registers, operandIndices) {}
  explicit BoundOperands(OperandList operands) : operands_(operands) {}

  const OperandList &operands() const { return operands_; }
  std::span<const Register> registers() const { return operands_.registers(); }
  std::span<const uint32_t> operandIndices() const { return operands_.operandIndices(); }

  int64_t count() const { return operands_.count(); }
  /// The positions, ascending, whose register holds an array.
  std::vector<int64_t> tensorIndices() const { return operands_.tensorIndices(); }

  /// The typed read view of the array at a position; the element type must
  /// match the array's scalar type.
  template <class T> NDArrayView<T> tensorView(int64_t position) const {
    return operands_.rawTensorView(position).template view<T>();
  }
  /// The same for a kernel: a mismatch is a KernelError naming it.
  template <class T> NDArrayView<T> tensorView(std::string_view kernelName, int64_t position) const {
    return operands_.rawTensorView(position).template view<T>(kernelName);
  }
  NDArrayRawView rawTensorView(int64_t position) const { return operands_.rawTensorView(position); }
  /// The object of a custom register.
  CustomObject custom(int64_t position) const { return operands_.custom(position); }

  /// Every position's array with shared ownership (absent where the input
  /// is not an array).
  OwnedInputs toOwned() const;

private:
  OperandList operands_;
};

class MutableBoundOperands {
public:
  MutableBoundOperands(std::span<Register> registers, std::span<const uint32_t> operandIndices)
      : operands_(registers, operandIndices) {}
  explicit MutableBoundOperands(MutableOperandList operands) : operands_(operands) {}

  const MutableOperandList &operands() const { return operands_; }
  std::span<Register> registers() const { return operands_.registers(); }
  std::span<const uint32_t> operandIndices() const { return operands_.operandIndices(); }

  int64_t count() const { return operands_.count(); }
  std::vector<int64_t> tensorIndices() const { return operands_.tensorIndices(); }

  /// The array at a position with shared ownership of its storage.
  SharedNDArray tensorReference(int64_t position) const { return operands_.sharedNDArray(position); }
  /// Writable views of the array at a position, in place. The typed view
  /// needs a matching element type and a trivial interleave.
  template <class T> NDArrayMutableView<T> _mutableTensorView(int64_t position) const {
    return operands_.mutableRawTensorView(position).template view<T>();
  }
  /// The same for a kernel: refusals are KernelErrors naming it.
  template <class T>
  NDArrayMutableView<T> _mutableTensorView(std::string_view kernelName, int64_t position) const {
    return operands_.mutableRawTensorView(position).template view<T>(kernelName);
  }
  NDArrayMutableRawView _mutableRawTensorView(int64_t position) const {
    return operands_.mutableRawTensorView(position);
  }
  /// Stores the array as a shared array reference in the position's
  /// register (the storage must hold the layout), releasing what the
  /// register held.
  void setNDArray(UniqueNDArray array, int64_t position) const;
  /// Stores the value's register form in the position's register.
  void setValue(InferenceValue value, int64_t position) const;
  CustomObject custom(int64_t position) const { return operands_.custom(position); }

  /// Every position's array with shared ownership (absent where an output
  /// register holds no array).
  OwnedOutputs toOwned() const;
  /// Writes produced outputs back: the count must match; registers that
  /// already hold a value are left alone (the caller supplied them); every
  /// empty register receives the produced array, whose storage is copied
  /// first unless `outputs` holds its box's only reference (so pass it
  /// with std::move to avoid copies). An empty register without a
  /// produced array is refused before any register is written.
  void updateFromOwned(OwnedOutputs outputs) const;

private:
  MutableOperandList operands_;
};

class OperandTypes {
public:
  OperandTypes(std::span<const Register> registers, std::span<const uint32_t> operandIndices)
      : operands_(registers, operandIndices) {}
  explicit OperandTypes(OperandList operands) : operands_(operands) {}

  const OperandList &operands() const { return operands_; }
  std::span<const Register> registers() const { return operands_.registers(); }
  std::span<const uint32_t> operandIndices() const { return operands_.operandIndices(); }

  int64_t count() const { return operands_.count(); }
  /// The array type at a position; none for anything else.
  std::optional<NDArrayDescriptor> tensorRequirements(int64_t position) const {
    return operands_.tensorRequirements(position);
  }
  /// From an array type or, for a value already known, the array itself;
  /// none for anything else.
  std::optional<TensorShapeAndType> tensorShapeAndType(int64_t position) const {
    return operands_.tensorShapeAndType(position);
  }
  /// The array value at a position when it is already known; none for
  /// anything else.
  std::optional<NDArrayRawView> rawTensorView(int64_t position) const {
    return operands_.rawTensorViewIfPresent(position);
  }

  /// Every position's array type (absent where the register holds none).
  OwnedInputTypes toOwned() const;

private:
  OperandList operands_;
};

class TypeInferenceResult {
public:
  TypeInferenceResult(std::span<Register> registers, std::span<const uint32_t> operandIndices,
                      KernelDescriptor descriptor)
      : operands_(registers, operandIndices), descriptor_(std::move(descriptor)) {}
  TypeInferenceResult(MutableOperandList operands, KernelDescriptor descriptor)
      : operands_(operands), descriptor_(std::move(descriptor)) {}

  const MutableOperandList &operands() const { return operands_; }
  std::span<Register> registers() const { return operands_.registers(); }
  std::span<const uint32_t> operandIndices() const { return operands_.operandIndices(); }
  const KernelDescriptor &descriptor() const { return descriptor_; }

  int64_t count() const { return operands_.count(); }
  /// The incoming type of the k-th in-out output of the call's symbol
  /// (counting from 0): from an array value or an array type in its
  /// register. None when the symbol has no such output or its register
  /// holds anything else. An in-out output at or past count() is refused.
  std::optional<TensorShapeAndType> tensorShapeAndTypeAtInout(int64_t inoutIndex) const;
  /// Records the array type of an output, releasing what its register held.
  void _setTensorRequirements(NDArrayDescriptor descriptor, int64_t position) const {
    operands_.store(position, Operand(OperandType::ndArray(std::move(descriptor))));
  }
  /// Records the image type of an output.
  void _setImageRequirements(ImageDescriptor descriptor, int64_t position) const {
    operands_.store(position, Operand(OperandType::image(std::move(descriptor))));
  }

private:
  MutableOperandList operands_;
  KernelDescriptor descriptor_;
};

} // namespace TarselRuntime
