#include "TarselRuntime/Kernels/Matmul/MatmulKernel.h"

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Kernel/Broadcast.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/DenseRun.h"
#include "TarselRuntime/Kernels/Matmul/MatmulProblem.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace TarselRuntime::Matmul {

namespace {

using Shape = std::span<const int64_t>;

[[noreturn]] void fail(std::string message) {
  throw KernelError::invalidParameters(std::string(batchMatmulKernelName), std::move(message));
}

std::string typeName(ScalarType type) { return std::string(TarselNumerics::name(type)); }

void checkSameType(int64_t index, ScalarType expected, ScalarType actual) {
  if (actual != expected)
    fail("Expected input at index " + std::to_string(index) + " to have scalar type " + typeName(expected) +
         ", but it has scalar type " + typeName(actual) + ".");
}

void checkMatrixRank(int64_t index, Shape shape) {
  if (shape.size() < 2)
    fail("Expected input at index " + std::to_string(index) + " to have rank 2 or more, but it has rank " +
         std::to_string(shape.size()) + ".");
}

/// The inner dimensions agree (a dynamic one agrees with anything).
void checkInnerDimensions(Shape x, Shape y) {
  const int64_t kx = x[x.size() - 1], ky = y[y.size() - 2];
  if (kx != ky && kx >= 0 && ky >= 0)
    fail("Cannot multiply matrices of shapes " + formatIntList(x) + " and " + formatIntList(y) +
         ": the inner dimensions " + std::to_string(kx) + " and " + std::to_string(ky) + " differ.");
}

/// The broadcast of the batch shapes. A dynamic extent (-1) against 1 or
/// -1 stays dynamic, against any other extent takes it (the only extents
/// it can turn out to broadcast with); two static extents must broadcast.
std::vector<int64_t> batchShape(Shape x, Shape y) {
  const Shape bx = x.first(x.size() - 2), by = y.first(y.size() - 2);
  const std::size_t rank = std::max(bx.size(), by.size());
  std::vector<int64_t> result(rank, 1);
  for (std::size_t i = 0; i < rank; ++i) {
    const int64_t l = i < bx.size() ? bx[bx.size() - 1 - i] : 1;
    const int64_t r = i < by.size() ? by[by.size() - 1 - i] : 1;
    int64_t extent;
    if (l == r || r == 1)
      extent = l;
    else if (l == 1)
      extent = r;
    else if (l < 0)
      extent = r;
    else if (r < 0)
      extent = l;
    else {
      // Two static extents that do not broadcast: refused with the
      // broadcast's own message, which names both batch shapes.
      broadcastShapes(batchMatmulKernelName, bx, by);
      extent = l;
    }
    result[rank - 1 - i] = extent;
  }
  return result;
}

/// The output shape B + [M, N] after the checks of both phases.
std::vector<int64_t> outputShape(ScalarType xType, Shape x, ScalarType yType, Shape y) {
  checkSameType(1, xType, yType);
  checkMatrixRank(0, x);
  checkMatrixRank(1, y);
  checkInnerDimensions(x, y);
  std::vector<int64_t> shape = batchShape(x, y);
  shape.push_back(x[x.size() - 2]);
  shape.push_back(y[y.size() - 1]);
  return shape;
}

/// Alignment one element of the type needs in memory.
std::size_t elementAlignment(ScalarType type) {
  const auto bytes = static_cast<std::size_t>(TarselNumerics::byteCount(type));
  return TarselNumerics::isComplex(type) ? bytes / 2 : bytes;
}

bool isAligned(const NDArrayUnownedView &view) {
  return reinterpret_cast<std::uintptr_t>(view.startAddress()) % elementAlignment(view.scalarType()) == 0;
}

/// A dense, aligned copy of an array's elements with its own shape.
struct DenseCopy {
  DenseRun run;
  NDArrayUnownedView view;
};

DenseCopy denseCopy(const NDArrayUnownedView &source) {
  DenseRun run = DenseRun::scratch(source.scalarType(), source.scalarCount());
  run.view().copyElements(NDArrayRawView(source));
  const int64_t bytes = source.scalarCount() * TarselNumerics::byteCount(source.scalarType());
  NDArrayUnownedView view(run.data(), bytes, 0, source.scalarType(), source.shape());
  return DenseCopy{std::move(run), std::move(view)};
}

/// Whether no two elements of a view share a place: taken by increasing
/// stride, each dimension must step past everything the smaller ones span.
bool elementsAreDistinct(const NDArrayUnownedView &view) {
  std::vector<std::pair<int64_t, int64_t>> dimensions; // (|stride|, extent)
  for (std::size_t d = 0; d < view.shape().size(); ++d)
    if (view.shape()[d] > 1)
      dimensions.emplace_back(view.strides()[d] < 0 ? -view.strides()[d] : view.strides()[d], view.shape()[d]);
  std::sort(dimensions.begin(), dimensions.end());
  int64_t span = 1; // element slots the smaller dimensions cover
  for (const auto &[stride, extent] : dimensions) {
    if (stride < span)
      return false;
    span = stride * (extent - 1) + span;
  }
  return true;
}

void checkTrivialInterleave(const NDArrayUnownedView &view) {
  if (!view.hasTrivialInterleave())
    fail("Raw view must have trivial interleave to be converted to typed view");
}

/// Broadcasts x and y to the output's batch shape (stride 0 where a batch
/// is stretched) and runs the per-type loop on them; the operands are
/// aligned and the inputs do not overlap the output.
void batchMatmulBroadcastDriver(const NDArrayUnownedView &x, const NDArrayUnownedView &y,
                                const NDArrayUnownedView &output, MatmulLoop loop) {
  const Shape shape = output.shape();
  const std::size_t rank = shape.size();
  const int64_t m = shape[rank - 2], n = shape[rank - 1], k = x.shape()[x.rank() - 1];
  std::vector<int64_t> xTarget(shape.begin(), shape.end() - 2), yTarget = xTarget;
  xTarget.insert(xTarget.end(), {m, k});
  yTarget.insert(yTarget.end(), {k, n});
  const NDArrayUnownedView xs = broadcastView(batchMatmulKernelName, x, xTarget);
  const NDArrayUnownedView ys = broadcastView(batchMatmulKernelName, y, yTarget);
  const Shape xStrides = xs.strides(), yStrides = ys.strides(), outStrides = output.strides();
  MatmulProblem problem;
  problem.x = xs.startAddress();
  problem.y = ys.startAddress();
  problem.out = output.startAddress();
  problem.m = m;
  problem.k = k;
  problem.n = n;
  problem.xRow = xStrides[rank - 2];
  problem.xColumn = xStrides[rank - 1];
  problem.yRow = yStrides[rank - 2];
  problem.yColumn = yStrides[rank - 1];
  problem.outRow = outStrides[rank - 2];
  problem.outColumn = outStrides[rank - 1];
  problem.batchShape = shape.first(rank - 2);
  problem.xBatchStrides = xStrides.first(rank - 2);
  problem.yBatchStrides = yStrides.first(rank - 2);
  problem.outBatchStrides = outStrides.first(rank - 2);
  loop(problem);
}

constexpr std::array<OpNameEntry, 2> entries{{
    {"tarsel.batch_matmul", &batchMatmulTypeInference, &batchMatmulValueInference},
    {"tarsel.decomposable.broadcasting_batch_matmul", &batchMatmulTypeInference, &batchMatmulValueInference},
}};

} // namespace

void batchMatmulTypeDispatch(const NDArrayRawView &xRaw, const NDArrayRawView &yRaw,
                             const NDArrayMutableRawView &outRaw, LoopChoice choice) {
  const NDArrayUnownedView &x = xRaw._view(), &y = yRaw._view(), &output = outRaw._view();
  const ScalarType type = x.scalarType();
  const MatmulLoop loop = matmulLoop(type, choice);
  if (!loop)
    fail("Unsupported scalar type: " + typeName(type));
  const std::vector<int64_t> expected = outputShape(type, x.shape(), y.scalarType(), y.shape());
  if (output.scalarType() != type)
    fail("Expected the output to have scalar type " + typeName(type) + ", but it has scalar type " +
         typeName(output.scalarType()) + ".");
  if (!std::equal(expected.begin(), expected.end(), output.shape().begin(), output.shape().end()))
    fail("Expected the output to have shape " + formatIntList(expected) + ", but it has shape " +
         formatIntList(output.shape()) + ".");
  checkTrivialInterleave(x);
  checkTrivialInterleave(y);
  checkTrivialInterleave(output);
  if (output.scalarCount() == 0)
    return;
  if (!output.startAddress() || (x.scalarCount() != 0 && !x.startAddress()) ||
      (y.scalarCount() != 0 && !y.startAddress()))
    fail("Expected storage for the elements of every operand.");

  // Inputs the loop cannot read in place: not aligned for the element type,
  // or sharing bytes with the output, which is written while they are read.
  std::optional<DenseCopy> xCopy, yCopy;
  if (!isAligned(x) || viewsOverlap(x, output))
    xCopy.emplace(denseCopy(x));
  if (!isAligned(y) || viewsOverlap(y, output))
    yCopy.emplace(denseCopy(y));
  const NDArrayUnownedView &xUsed = xCopy ? xCopy->view : x;
  const NDArrayUnownedView &yUsed = yCopy ? yCopy->view : y;
  if (isAligned(output) && elementsAreDistinct(output)) {
    batchMatmulBroadcastDriver(xUsed, yUsed, output, loop);
    return;
  }
  // An output not aligned for its element type, or one that places several
  // elements in one place (which threads computing different rows would
  // write at once), receives its elements from an aligned dense result, in
  // row-major order.
  DenseRun result = DenseRun::scratch(type, output.scalarCount());
  const NDArrayUnownedView resultView(result.data(), output.scalarCount() * TarselNumerics::byteCount(type), 0, type,
                                      output.shape());
  batchMatmulBroadcastDriver(xUsed, yUsed, resultView, loop);
  NDArrayMutableRawView target = outRaw;
  target.copyElements(NDArrayRawView(resultView));
}

void batchMatmulTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                              const Kernel::ExecutionContext &) {
  Kernel::validateInputCount(batchMatmulKernelName, 2, inputs.count());
  const TensorShapeAndType x = Kernel::requireNDArrayInput(batchMatmulKernelName, 0, inputs);
  const TensorShapeAndType y = Kernel::requireNDArrayInput(batchMatmulKernelName, 1, inputs);
  std::vector<int64_t> shape = outputShape(x.scalarType, x.shape, y.scalarType, y.shape);
  Kernel::validateOutputCount(batchMatmulKernelName, 1, outputs.count());
  outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(x.scalarType, std::move(shape))));
}

void batchMatmulValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  Kernel::validateInputCount(batchMatmulKernelName, 2, inputs.count());
  Kernel::validateOutputCount(batchMatmulKernelName, 1, outputs.count());
  batchMatmulTypeDispatch(inputs.rawTensorView(0), inputs.rawTensorView(1), outputs.mutableRawTensorView(0));
}

std::optional<Callable> resolveBatchMatmulKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, entries);
}

} // namespace TarselRuntime::Matmul
