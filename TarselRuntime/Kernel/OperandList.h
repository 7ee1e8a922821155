#pragma once
// The operands of one kernel call as the interpreter names them: a view of
// the register file and a list of register numbers, one per operand
// position. Position p denotes the register whose number is entry p of the
// list. OperandList reads the registers (a call's inputs); MutableOperandList
// may write them (a call's outputs).
//
// The lists own nothing: they borrow the register file and the call's
// register-number list for the duration of one kernel call, and are passed
// by value (two spans).
//
// Register numbers and operand counts come from the program file, so every
// position is checked against the count and every register number against
// the size of the register file before a register is touched; a violation
// throws TarselError (invalidValue) naming the position and the number.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/ArgumentIntent.h"
#include "TarselRuntime/Program/ComputeStream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TarselRuntime {

/// The shape and scalar type of an array operand or an array type.
struct TensorShapeAndType {
  std::vector<int64_t> shape;
  ScalarType scalarType;
  friend bool operator==(const TensorShapeAndType &, const TensorShapeAndType &) = default;
};

namespace detail {
/// Throws the TarselError of checkedRegisterIndex for a position or a
/// register number it refuses.
[[noreturn]] void throwOperandOutOfRange(std::span<const uint32_t> operandIndices, std::size_t registerCount,
                                         int64_t position);
/// Checks position and register number and returns the register index.
/// Throws TarselError (invalidValue) for a position outside [0, count) or a
/// register number at or past `registerCount`. Inline, because every
/// operand access of every kernel call passes here.
inline std::size_t checkedRegisterIndex(std::span<const uint32_t> operandIndices, std::size_t registerCount,
                                        int64_t position) {
  if (position >= 0 && static_cast<uint64_t>(position) < operandIndices.size()) {
    const uint32_t number = operandIndices[static_cast<std::size_t>(position)];
    if (number < registerCount)
      return number;
  }
  throwOperandOutOfRange(operandIndices, registerCount, position);
}
/// The array held by a register with shared ownership: a shared reference
/// is copied; an unowned view takes shared ownership of its storage
/// (refused for negative strides). None when the register holds no array.
std::optional<SharedNDArray> sharedNDArrayOf(const Operand &operand);
inline std::optional<SharedNDArray> sharedNDArrayOf(const Register &reg) {
  return reg ? sharedNDArrayOf(*reg) : std::nullopt;
}
/// The read view of the array held by a register; none for anything else.
std::optional<NDArrayRawView> rawViewOf(const Register &reg);
/// The descriptor of an array type held by a register; none for anything
/// else.
const NDArrayDescriptor *arrayTypeOf(const Register &reg);
/// From an array value (its layout) or an array type (its descriptor);
/// none for anything else and for an empty register.
std::optional<TensorShapeAndType> tensorShapeAndTypeOf(const Register &reg);
/// "an empty register", "a scalar", "an ndArray", ...: what a register holds,
/// for error messages.
std::string registerContentDescription(const Register &reg);
[[noreturn]] void throwNotAnArray(int64_t position, const Register &reg);

/// The output position of the k-th in-out output (counting from 0) of a
/// call whose outputs have the intents `intentAt(0)`, ...,
/// `intentAt(outputCount - 1)`; none when there are k or fewer.
template <class IntentAt>
std::optional<int64_t> inoutOutputPosition(int64_t k, int64_t outputCount, IntentAt &&intentAt) {
  if (k < 0)
    return std::nullopt;
  for (int64_t position = 0; position < outputCount; ++position)
    if (intentAt(position) == ArgumentIntent::inout && k-- == 0)
      return position;
  return std::nullopt;
}
/// The output position of the k-th in-out output of a call described by
/// `descriptor`, which must lie within the call's `outputCount` outputs;
/// none when the symbol has k or fewer in-out outputs.
template <class Descriptor>
std::optional<int64_t> checkedInoutOutputPosition(int64_t k, const Descriptor &descriptor,
                                                  int64_t outputCount) {
  const std::optional<int64_t> position = inoutOutputPosition(
      k, descriptor.outputCount(), [&](int64_t output) { return descriptor.outputIntent(output); });
  if (position && *position >= outputCount)
    throw TarselError::invalidValue("In-out output " + std::to_string(k) + " is output " +
                                    std::to_string(*position) + ", but the call has " +
                                    std::to_string(outputCount) + " outputs");
  return position;
}
/// Stores `value` into `reg`, then releases what `reg` held before.
void storeRegister(Register &reg, Operand value);
/// When `reg` holds an array whose storage must never be written (a
/// constant viewing the program's read-only mapping), replaces it with an
/// array of the same layout over a private copy of that storage, so that a
/// kernel writing the register changes the copy and never the mapping.
/// Anything else is left as it is.
void makeArrayWritable(Register &reg);
} // namespace detail

class OperandList {
public:
  OperandList() = default;
  OperandList(std::span<const Register> registers, std::span<const uint32_t> operandIndices)
      : registers_(registers), operandIndices_(operandIndices) {}

  std::span<const Register> registers() const { return registers_; }
  std::span<const uint32_t> operandIndices() const { return operandIndices_; }

  /// Number of operand positions.
  int64_t count() const { return static_cast<int64_t>(operandIndices_.size()); }
  bool isEmpty() const { return operandIndices_.empty(); }

  /// The register number of a position, after both range checks.
  uint32_t registerNumber(int64_t position) const {
    return static_cast<uint32_t>(
        detail::checkedRegisterIndex(operandIndices_, registers_.size(), position));
  }
  /// The register of a position, after both range checks.
  const Register &operator[](int64_t position) const {
    return registers_[detail::checkedRegisterIndex(operandIndices_, registers_.size(), position)];
  }
  /// The operand of a position, or null for an empty register.
  const Operand *operand(int64_t position) const {
    const Register &reg = (*this)[position];
    return reg ? &*reg : nullptr;
  }

  /// With `expected` false: none, and the list is unchanged. Otherwise the
  /// list must not be empty; when its first register holds a custom object,
  /// that object is returned and the first position consumed; else none and
  /// the list is unchanged.
  std::optional<CustomObject> popState(bool expected);
  /// The list must not be empty; when its first register holds a compute
  /// stream, the stream is returned and the first position consumed; else
  /// null and the list is unchanged.
  std::shared_ptr<ComputeStream> popComputeStream();

  /// The read view of the array at a position, over its storage without
  /// copying; throws when the register holds no array.
  NDArrayRawView rawTensorView(int64_t position) const;
  /// The same view, or none when the register holds anything else.
  std::optional<NDArrayRawView> rawTensorViewIfPresent(int64_t position) const {
    return detail::rawViewOf((*this)[position]);
  }
  /// The array type at a position; none for anything else.
  std::optional<NDArrayDescriptor> tensorRequirements(int64_t position) const;
  /// The shape and scalar type of an array value or an array type at a
  /// position; none for anything else and for an empty register.
  std::optional<TensorShapeAndType> tensorShapeAndType(int64_t position) const {
    return detail::tensorShapeAndTypeOf((*this)[position]);
  }
  /// The object of a custom register; throws for anything else.
  CustomObject custom(int64_t position) const;

  /// The array at a position with shared ownership of its storage; throws
  /// when the register holds no array.
  SharedNDArray sharedNDArray(int64_t position) const;
  /// One entry per position: the array with shared ownership, or none where
  /// the register holds no array.
  std::vector<std::optional<SharedNDArray>> sharedNDArrays() const;
  /// The positions, ascending, whose register holds an array.
  std::vector<int64_t> tensorIndices() const;
  /// One entry per position: the descriptor where the register holds an
  /// array type, none elsewhere.
  std::vector<std::optional<NDArrayDescriptor>> tensorRequirementsList() const;

private:
  /// Checks that the list is not empty, for the operations that look at the
  /// first operand.
  void checkNotEmpty(const char *operation) const;

  std::span<const Register> registers_;
  std::span<const uint32_t> operandIndices_;
};

class MutableOperandList {
public:
  MutableOperandList() = default;
  MutableOperandList(std::span<Register> registers, std::span<const uint32_t> operandIndices)
      : registers_(registers), operandIndices_(operandIndices) {}

  std::span<Register> registers() const { return registers_; }
  std::span<const uint32_t> operandIndices() const { return operandIndices_; }

  int64_t count() const { return static_cast<int64_t>(operandIndices_.size()); }
  bool isEmpty() const { return operandIndices_.empty(); }

  /// The read-only list over the same registers and numbers.
  OperandList readOnly() const { return OperandList(registers_, operandIndices_); }
  operator OperandList() const { return readOnly(); }

  uint32_t registerNumber(int64_t position) const {
    return static_cast<uint32_t>(
        detail::checkedRegisterIndex(operandIndices_, registers_.size(), position));
  }
  /// The register of a position, after both range checks.
  Register &operator[](int64_t position) const {
    return registers_[detail::checkedRegisterIndex(operandIndices_, registers_.size(), position)];
  }
  Operand *operand(int64_t position) const {
    Register &reg = (*this)[position];
    return reg ? &*reg : nullptr;
  }
  /// Stores a value into a position's register, then releases what the
  /// register held before.
  void store(int64_t position, Operand value) const {
    detail::storeRegister((*this)[position], std::move(value));
  }

  /// The list must not be empty: the object of the first register when it
  /// holds a custom object, else none. Nothing is consumed.
  std::optional<CustomObject> state() const;

  /// The writable view of the array at a position, in place: writes reach
  /// every holder of the storage, except that an array over read-only
  /// storage is first replaced by a private copy (makeArrayWritable). Throws
  /// when the register holds no array.
  NDArrayMutableRawView mutableRawTensorView(int64_t position) const;
  SharedNDArray sharedNDArray(int64_t position) const { return readOnly().sharedNDArray(position); }
  CustomObject custom(int64_t position) const { return readOnly().custom(position); }

  std::vector<std::optional<SharedNDArray>> sharedNDArrays() const {
    return readOnly().sharedNDArrays();
  }
  std::vector<int64_t> tensorIndices() const { return readOnly().tensorIndices(); }

  /// One entry per position (the length must equal count()): each present
  /// array is stored as a shared array reference in its position's
  /// register; absent entries leave the register as it was. Every register
  /// number is checked before any register is written.
  void storeSharedNDArrays(std::span<const std::optional<SharedNDArray>> arrays) const;
  /// One entry per position (the length must equal count()): each present
  /// descriptor is stored as an array type in its position's register;
  /// absent entries leave the register as it was. Every register number is
  /// checked before any register is written.
  void storeTensorRequirements(std::span<const std::optional<NDArrayDescriptor>> requirements) const;

private:
  std::span<Register> registers_;
  std::span<const uint32_t> operandIndices_;
};

} // namespace TarselRuntime
