#include "TarselRuntime/Kernels/Layout/TransposeKernel.h"

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/DenseRun.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/ParameterLists.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string>

namespace TarselRuntime::Layout {

namespace {

[[noreturn]] void fail(std::string message) {
  throw KernelError::invalidParameters(transposeKernelName, std::move(message));
}

constexpr std::array<OpNameEntry, 1> entries{{{transposeKernelName, transposeTypeInference, transposeValueInference}}};

/// The first `rank` entries of the permutation, negative int32 entries with
/// `rank` added.
std::vector<int64_t> permutationEntries(const NDArrayRawView &permutation, int64_t rank) {
  const ScalarType type = permutation.scalarType();
  if (type != ScalarType::int32 && type != ScalarType::uint32)
    fail("Expected permutation to be int32 or uint32.");
  if (permutation.scalarCount() < rank)
    fail("Expected the permutation to have " + std::to_string(rank) + " entries, but it has " +
         std::to_string(permutation.scalarCount()) + ".");
  std::vector<int64_t> p = readParameterEntries(transposeKernelName, permutation, rank);
  for (int64_t &entry : p)
    if (entry < 0)
      entry += rank;
  return p;
}

[[noreturn]] void failNotAPermutation(int64_t rank) {
  fail("The permutation input should contain all values between 0 and " + std::to_string(rank) + ".");
}

std::vector<int64_t> permuted(std::span<const int64_t> values, std::span<const int64_t> p) {
  std::vector<int64_t> out;
  for (int64_t entry : p)
    out.push_back(values[std::size_t(entry)]);
  return out;
}

} // namespace

std::optional<Callable> resolveTransposeKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, entries);
}

void transposeTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  asKernelError(transposeKernelName, [&] {
    Kernel::validateInputCount(transposeKernelName, 2, inputs.count());
    const std::optional<TensorShapeAndType> input = inputs.tensorShapeAndType(0);
    if (!input)
      fail("Expected first input to be a tensor.");
    const std::optional<NDArrayRawView> permutation = inputs.operands().rawTensorViewIfPresent(1);
    if (!permutation)
      fail("Expected permutation to be available during type inference.");
    const int64_t rank = int64_t(input->shape.size());
    const std::vector<int64_t> p = permutationEntries(*permutation, rank);
    if (std::ranges::any_of(p, [rank](int64_t entry) { return entry < 0 || entry >= rank; }))
      failNotAPermutation(rank);
    requireOutputSlot(transposeKernelName, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(input->scalarType,
                                                                             permuted(input->shape, p))));
  });
}

void transposeValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(transposeKernelName, [&] {
    Kernel::validateInputCount(transposeKernelName, 2, inputs.count());
    Kernel::validateOutputCount(transposeKernelName, 1, outputs.count());
    const NDArrayRawView input = inputs.rawTensorView(0);
    const NDArrayRawView permutation = inputs.rawTensorView(1);
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    transposeArray(input, permutationEntries(permutation, input.rank()), output);
  });
}

void transposeArray(const NDArrayRawView &input, std::span<const int64_t> p, const NDArrayMutableRawView &output) {
  asKernelError(transposeKernelName, [&] {
    const int64_t rank = input.rank();
    std::vector<int64_t> sorted(p.begin(), p.end()), identity(std::size_t(rank), 0);
    std::ranges::sort(sorted);
    std::iota(identity.begin(), identity.end(), int64_t(0));
    if (sorted != identity)
      failNotAPermutation(rank);
    const std::vector<int64_t> shape = permuted(input.shape(), p);
    requireOutput(transposeKernelName, output, input.scalarType(), shape);
    if (output.scalarCount() == 0)
      return;

    // The input seen in the output's order: dimension k of the view is
    // dimension p[k] of the input.
    std::optional<DenseRun> copy;
    const NDArrayUnownedView source = withTrivialInterleave(input, copy);
    const NDArrayUnownedView transposed = NDArrayUnownedView::unchecked(
        source.storage(), source.scalarType(), DimensionArray(shape), DimensionArray(permuted(source.strides(), p)),
        DimensionArray::repeating(1, shape.size()));
    copyElementsSafely(output, transposed);
  });
}

} // namespace TarselRuntime::Layout
