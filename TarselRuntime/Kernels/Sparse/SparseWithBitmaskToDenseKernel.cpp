// tarsel.sparse_with_bitmask_to_dense (declared in
// SparseWithBitmaskKernels.h).
//
// The bitmask, the values and the output are each taken as a dense run:
// the array's own bytes when it is dense, else a scratch copy (copyElements
// pairs elements in row-major order, so bit j of the run is the bitmask's
// element j in row-major order, and element j of the output run is the
// output's element j). An output that shares bytes with the bitmask or the
// values is written through a scratch run too, so no input byte is
// overwritten before it is read. BitmaskExpansion.h does the expansion.

#include "TarselRuntime/Kernels/Sparse/SparseWithBitmaskKernels.h"

#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Arrays/SharedMaskedTensor.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/Sparse/BitmaskExpansion.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace TarselRuntime::Sparse {

namespace {

using S = ScalarType;

[[noreturn]] void fail(std::string message) {
  throw KernelError::invalidParameters(sparseToDenseName, std::move(message));
}

/// The width in bits of the elements the expansion moves for values of
/// `type`; none for the types it has no routine for.
std::optional<int> expansionBitWidth(ScalarType type) {
  switch (type) {
  case S::bool_: case S::int8: case S::uint8: case S::float8e5m2: case S::float8e4m3fn:
  case S::int16: case S::uint16: case S::float16: case S::bfloat16:
  case S::int32: case S::uint32: case S::float32:
  case S::int64: case S::uint64: case S::float64:
  case S::int2: case S::int3: case S::int4: case S::int5: case S::int6: case S::int7:
  case S::uint1: case S::uint2: case S::uint3: case S::uint4: case S::uint5: case S::uint6: case S::uint7:
    return TarselNumerics::bitCount(type);
  default:
    return std::nullopt;
  }
}

/// A dense run of elements: a view's own bytes, or a scratch block.
class DenseRun {
public:
  /// The elements of `view` in row-major order: the view's bytes when it is
  /// dense, else a copy.
  static DenseRun of(const NDArrayRawView &view) {
    DenseRun run(view.scalarType(), view.scalarCount());
    if (view._view().isContiguous()) {
      run.start_ = view._view().startAddress();
      return run;
    }
    run.allocate();
    run.mutableView().copyElements(view);
    return run;
  }
  /// An uninitialised scratch run of `count` elements of `type`.
  static DenseRun scratch(ScalarType type, int64_t count) {
    DenseRun run(type, count);
    run.allocate();
    return run;
  }

  DenseRun(DenseRun &&) = default;
  DenseRun(const DenseRun &) = delete;
  DenseRun &operator=(const DenseRun &) = delete;

  std::byte *data() const { return start_; }
  NDArrayMutableRawView mutableView() const {
    const int64_t shape[] = {count_};
    return NDArrayMutableRawView(std::span<std::byte>(start_, std::size_t(byteCount())), 0, type_, shape);
  }

private:
  DenseRun(ScalarType type, int64_t count) : type_(type), count_(count) {}
  int64_t byteCount() const { return packedByteCount(count_, TarselNumerics::bitCount(type_)); }
  void allocate() {
    scratch_.resize(std::size_t(byteCount()));
    start_ = scratch_.data();
  }

  ScalarType type_;
  int64_t count_;
  std::vector<std::byte> scratch_;
  std::byte *start_ = nullptr;
};

/// Whether the bytes two views cover share any byte.
bool overlap(const NDArrayUnownedView &a, const NDArrayUnownedView &b) {
  const std::byte *aStart = a.startAddress(), *bStart = b.startAddress();
  if (!aStart || !bStart || a.scalarCount() == 0 || b.scalarCount() == 0)
    return false;
  const ByteRange ra = a.byteRange(), rb = b.byteRange();
  const std::less<const std::byte *> before;
  return before(aStart + ra.lowest, bStart + rb.end) && before(bStart + rb.lowest, aStart + ra.end);
}

} // namespace

void sparseToDenseTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                const Kernel::ExecutionContext &) {
  asKernelError(sparseToDenseName, [&] {
    Kernel::validateInputCount(sparseToDenseName, 1, inputs.count());
    Kernel::validateOutputCount(sparseToDenseName, 1, outputs.count());
    const std::optional<SharedMaskedTensorRequirements> input = inputs.sharedMaskedTensorRequirements(0);
    if (!input)
      fail("Expected SparseWithBitmask input");
    outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(input->scalarType(), input->shape())));
  });
}

void sparseToDenseInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(sparseToDenseName, [&] {
    Kernel::validateInputCount(sparseToDenseName, 1, inputs.count());
    Kernel::validateOutputCount(sparseToDenseName, 1, outputs.count());
    const SharedMaskedTensor::RawView tensor = inputs.sharedMaskedTensorRawView(0);
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    const NDArrayRawView &values = tensor._values;
    const NDArrayRawView &bitmask = tensor._bitmask;
    const ScalarType type = values.scalarType();
    const std::optional<int> bitWidth = expansionBitWidth(type);
    if (!bitWidth)
      throw KernelError::unsupportedType(sparseToDenseName, type);

    // Everything is checked before the first byte of the output changes.
    if (bitmask.scalarType() != ScalarType::uint1)
      fail("Expected the bitmask to have scalar type uint1, but it has " +
           std::string(TarselNumerics::name(bitmask.scalarType())) + ".");
    if (values.rank() != 1)
      fail("Expected the values to have rank 1, but they have rank " + std::to_string(values.rank()) + ".");
    if (output.scalarType() != type)
      fail("Expected the output to have scalar type " + std::string(TarselNumerics::name(type)) + ", but it has " +
           std::string(TarselNumerics::name(output.scalarType())) + ".");
    if (!std::ranges::equal(output.shape(), bitmask.shape()))
      fail("Expected the output to have the bitmask's shape " + formatIntList(bitmask.shape()) +
           ", but it has shape " + formatIntList(output.shape()) + ".");
    const int64_t count = bitmask.scalarCount();
    if (count == 0)
      return;
    const DenseRun mask = DenseRun::of(bitmask);
    const BitmaskBlocks blocks(mask.data(), count);
    if (blocks.setBitCount() > values.shape()[0])
      fail("The bitmask has " + std::to_string(blocks.setBitCount()) + " set bits, but there are only " +
           std::to_string(values.shape()[0]) + " values.");

    const DenseRun valueRun = DenseRun::of(values);
    const NDArrayUnownedView &target = output._view();
    if (target.isContiguous() && !overlap(target, bitmask._view()) && !overlap(target, values._view())) {
      blocks.expand(valueRun.data(), target.startAddress(), *bitWidth);
      return;
    }
    const DenseRun outputRun = DenseRun::scratch(type, count);
    blocks.expand(valueRun.data(), outputRun.data(), *bitWidth);
    NDArrayMutableRawView(target).copyElements(outputRun.mutableView().readView());
  });
}

} // namespace TarselRuntime::Sparse
