#include "TarselRuntime/Kernels/Layout/ConcatKernel.h"

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/DenseRun.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/ParameterLists.h"
#include "TarselRuntime/Support/KernelError.h"

#include <array>
#include <string>

namespace TarselRuntime::Layout {

namespace {

[[noreturn]] void fail(std::string message) {
  throw KernelError::invalidParameters(concatKernelName, std::move(message));
}

constexpr std::array<OpNameEntry, 1> entries{{{concatKernelName, inferConcatType, inferConcatValue}}};

void requireInputCount(int64_t count) {
  if (count < 2)
    fail("Expected 2 or more inputs, but got " + std::to_string(count) + ".");
}

/// The axis: input 0, an int32 array of shape [].
int64_t readAxis(const Kernel::Inputs &inputs) {
  const NDArrayRawView axis = Kernel::validateInput(concatKernelName, 0, ScalarType::int32,
                                                    std::span<const int64_t>(), inputs);
  return readParameterEntries(concatKernelName, axis).front();
}

/// The scalar types that the kernel joins (the whole-byte types it has an
/// element type for, and uint1).
bool isJoinable(ScalarType t) {
  switch (t) {
  case ScalarType::int2:
  case ScalarType::int3:
  case ScalarType::int4:
  case ScalarType::int5:
  case ScalarType::int6:
  case ScalarType::int7:
  case ScalarType::int128:
  case ScalarType::uint2:
  case ScalarType::uint3:
  case ScalarType::uint4:
  case ScalarType::uint5:
  case ScalarType::uint6:
  case ScalarType::uint7:
  case ScalarType::uint128:
  case ScalarType::float8e8m0fn:
  case ScalarType::float4e2m1fn: return false;
  default: return true;
  }
}

} // namespace

std::vector<int64_t> concatOutputShape(int64_t axis, std::span<const std::vector<int64_t>> shapes) {
  const std::vector<int64_t> &first = shapes.front();
  const bool scalarFirst = first.empty();
  const int64_t rank = scalarFirst ? 1 : int64_t(first.size());
  const int64_t k = scalarFirst ? 0 : (axis < 0 ? axis + rank : axis);
  std::vector<int64_t> running = scalarFirst ? std::vector<int64_t>{1} : first;
  if (shapes.size() > 1 && (k < 0 || k >= rank))
    fail("Axis " + std::to_string(axis) + " is out of range for rank " + std::to_string(rank) + ".");
  for (std::size_t j = 1; j < shapes.size(); ++j) {
    const std::vector<int64_t> &shape = shapes[j];
    if (shape.empty()) {
      if (k != 0)
        fail("Expected split axis = 0 for scalar input, but got " + std::to_string(k) + ".");
      if (rank != 1)
        fail("Expected all tensor inputs to have rank " + std::to_string(rank) + ", but input " + std::to_string(j) +
             " has rank 0.");
      if (running[0] != -1)
        running[0] += 1;
      continue;
    }
    if (int64_t(shape.size()) != rank)
      fail("Expected all tensor inputs to have rank " + std::to_string(rank) + ", but input " + std::to_string(j) +
           " has rank " + std::to_string(shape.size()) + ".");
    for (std::size_t d = 0; d < shape.size(); ++d) {
      if (int64_t(d) == k || shape[d] == running[d])
        continue;
      fail("Expected all tensor inputs to match the shape along all dimensions other than the\nconcat dimension. "
           "Mismatch for input " +
           std::to_string(j) + " dimension " + std::to_string(d) + ". Dimension is\n" + std::to_string(shape[d]) +
           ", but expected " + std::to_string(running[d]) + ".");
    }
    int64_t &extent = running[std::size_t(k)];
    extent = (shape[std::size_t(k)] == -1 || extent == -1) ? -1 : extent + shape[std::size_t(k)];
  }
  return running;
}

std::optional<Callable> resolveConcatKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, entries);
}

void inferConcatType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  asKernelError(concatKernelName, [&] {
    requireInputCount(inputs.count());
    std::vector<std::vector<int64_t>> shapes;
    ScalarType type = ScalarType::bool_;
    for (int64_t i = 1; i < inputs.count(); ++i) {
      const TensorShapeAndType array = Kernel::requireNDArrayInput(concatKernelName, i, inputs);
      if (i == 1)
        type = array.scalarType;
      else if (array.scalarType != type)
        fail(scalarTypeMismatchMessage("input", i, type, array.scalarType));
      shapes.push_back(array.shape);
    }
    const int64_t axis = readAxis(Kernel::Inputs(inputs.operands()));
    const std::vector<int64_t> shape = concatOutputShape(axis, shapes);
    requireOutputSlot(concatKernelName, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(type, shape)));
  });
}

void inferConcatValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(concatKernelName, [&] {
    requireInputCount(inputs.count());
    Kernel::validateOutputCount(concatKernelName, 1, outputs.count());
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    const int64_t axis = readAxis(inputs);
    std::vector<NDArrayRawView> arrays;
    for (int64_t i = 1; i < inputs.count(); ++i)
      arrays.push_back(inputs.rawTensorView(i));
    concatArrays(axis, arrays, output);
  });
}

void concatArrays(int64_t axis, std::span<const NDArrayRawView> arrays, const NDArrayMutableRawView &output) {
  asKernelError(concatKernelName, [&] {
    const ScalarType type = output.scalarType();
    if (!isJoinable(type))
      fail("Unsupported scalar type " + std::string(TarselNumerics::name(type)) + ".");
    std::vector<std::vector<int64_t>> shapes;
    for (std::size_t i = 0; i < arrays.size(); ++i) {
      if (arrays[i].scalarType() != type)
        fail(scalarTypeMismatchMessage("input", int64_t(i) + 1, type, arrays[i].scalarType()));
      shapes.emplace_back(arrays[i].shape().begin(), arrays[i].shape().end());
    }
    const std::vector<int64_t> shape = concatOutputShape(axis, shapes);
    requireOutput(concatKernelName, output, type, shape);
    if (output.scalarCount() == 0)
      return;

    // Each array fills the slot of its extent along the axis, a view of the
    // output. Sub-byte elements are joined in an unpacked copy (so that
    // slots may start at any bit) and an interleaved output in a dense one;
    // the copy is moved into the output at the end.
    const bool packed = TarselNumerics::isSubByte(type);
    const bool throughScratch = packed || !output._view().hasTrivialInterleave();
    const ScalarType scratchType = packed ? ScalarType::uint8 : type;
    std::optional<DenseRun> scratch;
    if (throughScratch)
      scratch.emplace(DenseRun::scratch(scratchType, output.scalarCount()));
    const NDArrayUnownedView target =
        throughScratch ? NDArrayUnownedView::unchecked(scratch->view()._view().storage(), scratchType,
                                                       DimensionArray(shape), denseStrides(shape),
                                                       DimensionArray::repeating(1, shape.size()))
                       : output._view();
    const int64_t k = shapes.front().empty() ? 0 : (axis < 0 ? axis + int64_t(shape.size()) : axis);
    const int64_t elementBytes = TarselNumerics::bitCount(target.scalarType()) / 8;
    int64_t offset = 0;
    for (const NDArrayRawView &array : arrays) {
      const int64_t extent = array.rank() == 0 ? 1 : array.shape()[std::size_t(k)];
      std::vector<int64_t> slotShape = shape;
      slotShape[std::size_t(k)] = extent;
      NDArrayUnownedStorage storage = target.storage();
      storage.offset += offset * target.strides()[std::size_t(k)] * elementBytes;
      const NDArrayUnownedView slot = NDArrayUnownedView::unchecked(
          storage, target.scalarType(), DimensionArray(slotShape), target.strides(), target.interleave());
      offset += extent;
      if (array.scalarCount() != 0)
        copyElementsSafely(NDArrayMutableRawView(slot), array._view());
    }
    if (scratch) {
      NDArrayMutableRawView destination = output;
      destination.copyElements(scratch->view().readView());
    }
  });
}

} // namespace TarselRuntime::Layout
