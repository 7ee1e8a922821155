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
#include "TarselRuntime/Kernels/DenseRun.h"
#include "TarselRuntime/Kernels/Sparse/BitmaskExpansion.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <string>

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
    if (target.isContiguous() && !viewsOverlap(target, bitmask._view()) && !viewsOverlap(target, values._view())) {
      blocks.expand(valueRun.data(), target.startAddress(), *bitWidth);
      return;
    }
    const DenseRun outputRun = DenseRun::scratch(type, count);
    blocks.expand(valueRun.data(), outputRun.data(), *bitWidth);
    NDArrayMutableRawView(target).copyElements(outputRun.view().readView());
  });
}

} // namespace TarselRuntime::Sparse
