#include "TarselRuntime/Kernels/Layout/SliceKernel.h"

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/DenseRun.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/ParameterLists.h"
#include "TarselRuntime/Kernels/PositionWalk.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace TarselRuntime::Layout {

namespace {

[[noreturn]] void fail(std::string message) {
  throw KernelError::invalidParameters(sliceKernelName, std::move(message));
}

constexpr std::array<OpNameEntry, 1> entries{{{sliceKernelName, inferSliceType, inferSliceValue}}};

struct SliceLists {
  std::vector<int64_t> starts, ends, strides;
};

/// Reads the three index lists and refuses what cannot slice a rank-r
/// array: a scalar type other than int32, a zero stride (any entry), a
/// list shorter than the rank.
SliceLists readSliceLists(const NDArrayRawView &starts, const NDArrayRawView &ends, const NDArrayRawView &strides,
                          int64_t rank) {
  requireParameterType(sliceKernelName, 1, starts, ScalarType::int32);
  requireParameterType(sliceKernelName, 2, ends, ScalarType::int32);
  requireParameterType(sliceKernelName, 3, strides, ScalarType::int32);
  SliceLists lists{readParameterEntries(sliceKernelName, starts), readParameterEntries(sliceKernelName, ends),
                   readParameterEntries(sliceKernelName, strides)};
  const auto zero = std::ranges::find(lists.strides, 0);
  if (zero != lists.strides.end())
    fail("Strides cannot contain zeros, but found zero at index " +
         std::to_string(zero - lists.strides.begin()) + ".");
  const std::pair<const char *, const std::vector<int64_t> *> named[] = {
      {"starts", &lists.starts}, {"ends", &lists.ends}, {"strides", &lists.strides}};
  for (const auto &[name, list] : named)
    if (std::ssize(*list) < rank)
      fail("Expected " + std::string(name) + " to have at least " + std::to_string(rank) + " entries, but it has " +
           std::to_string(list->size()) + ".");
  return lists;
}

/// The output shape of slicing `shape` with the lists.
std::vector<int64_t> outputShapeOf(std::span<const int64_t> shape, const SliceLists &lists) {
  const auto [starts, ends] = normalizeSliceBounds(shape, lists.starts, lists.ends, lists.strides);
  return slicedShape(shape, starts, ends, lists.strides);
}

} // namespace

std::pair<std::vector<int64_t>, std::vector<int64_t>> normalizeSliceBounds(std::span<const int64_t> shape,
                                                                           std::span<const int64_t> starts,
                                                                           std::span<const int64_t> ends,
                                                                           std::span<const int64_t> strides) {
  std::vector<int64_t> s(starts.begin(), starts.end()), e(ends.begin(), ends.end());
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const int64_t d = shape[i];
    if (d == -1) {
      s[i] = e[i] = -1;
      continue;
    }
    if (strides[i] == 0)
      fail("Stride " + std::to_string(i) + " cannot be 0.");
    const bool forward = strides[i] > 0;
    const int64_t lower = forward ? 0 : -1, upper = forward ? d : d - 1;
    if (s[i] < 0)
      s[i] += d;
    s[i] = std::max<int64_t>(std::min(s[i], upper), 0);
    if (e[i] < lower)
      e[i] += d;
    e[i] = std::max(std::min(e[i], upper), lower);
  }
  return {std::move(s), std::move(e)};
}

std::vector<int64_t> slicedShape(std::span<const int64_t> shape, std::span<const int64_t> starts,
                                 std::span<const int64_t> ends, std::span<const int64_t> strides) {
  std::vector<int64_t> out(shape.size());
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == -1 || starts[i] == -1) {
      out[i] = -1;
      continue;
    }
    // An empty dimension has no position to start from, whatever the
    // stride's direction (a negative stride normalises its start to 0 and
    // its end to -1, which would otherwise count one position).
    if (shape[i] == 0) {
      out[i] = 0;
      continue;
    }
    const int64_t s = strides[i];
    const int64_t distance = s > 0 ? ends[i] - starts[i] : starts[i] - ends[i];
    const int64_t step = s > 0 ? s : -s;
    out[i] = distance <= 0 ? 0 : (distance + step - 1) / step;
  }
  return out;
}

std::optional<Callable> resolveSliceKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, entries);
}

void inferSliceType(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  asKernelError(sliceKernelName, [&] {
    Kernel::validateInputCount(sliceKernelName, 4, inputs.count());
    const std::optional<TensorShapeAndType> input = inputs.tensorShapeAndType(0);
    if (!input)
      fail("Expected tensor input at index 0.");
    const char *names[] = {"starts", "ends", "strides"};
    std::optional<NDArrayRawView> lists[3];
    for (int64_t i = 1; i <= 3; ++i) {
      lists[i - 1] = inputs.operands().rawTensorViewIfPresent(i);
      if (!lists[i - 1])
        fail("Expected " + std::string(names[i - 1]) + " parameter at index " + std::to_string(i) + ".");
    }
    const SliceLists read = readSliceLists(*lists[0], *lists[1], *lists[2], int64_t(input->shape.size()));
    requireOutputSlot(sliceKernelName, outputs.count());
    outputs.setDescriptor(
        0, InferenceValue::Descriptor(denseArrayDescriptor(input->scalarType, outputShapeOf(input->shape, read))));
  });
}

void inferSliceValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(sliceKernelName, [&] {
    Kernel::validateInputCount(sliceKernelName, 4, inputs.count());
    Kernel::validateOutputCount(sliceKernelName, 1, outputs.count());
    const NDArrayRawView input = inputs.rawTensorView(0);
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    const SliceLists lists =
        readSliceLists(inputs.rawTensorView(1), inputs.rawTensorView(2), inputs.rawTensorView(3), input.rank());
    sliceArray(input, lists.starts, lists.ends, lists.strides, output);
  });
}

void sliceArray(const NDArrayRawView &input, std::span<const int64_t> startList, std::span<const int64_t> endList,
                std::span<const int64_t> stepList, const NDArrayMutableRawView &output) {
  asKernelError(sliceKernelName, [&] {
    const auto [starts, ends] = normalizeSliceBounds(input.shape(), startList, endList, stepList);
    const std::vector<int64_t> shape = slicedShape(input.shape(), starts, ends, stepList);
    requireOutput(sliceKernelName, output, input.scalarType(), shape);
    if (output.scalarCount() == 0)
      return;

    // The slice as a view of the input: its first element at the starts,
    // each dimension stepping stride × the input's stride. Sub-byte
    // elements are unpacked first, so that the first element may lie at
    // any bit.
    std::optional<DenseRun> interleaveCopy, unpacked;
    const NDArrayUnownedView plain = withTrivialInterleave(input, interleaveCopy);
    const NDArrayUnownedView source = unpackedIfSubByte(NDArrayRawView(plain), unpacked);
    int64_t first = 0;
    std::vector<int64_t> strides;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      first += starts[i] * source.strides()[i];
      strides.push_back(stepList[i] * source.strides()[i]);
    }
    NDArrayUnownedStorage storage = source.storage();
    const int64_t width = TarselNumerics::bitCount(source.scalarType()) / 8;
    storage.offset += first * width;
    const NDArrayUnownedView sliced = NDArrayUnownedView::unchecked(
        storage, source.scalarType(), DimensionArray(shape), DimensionArray(strides),
        DimensionArray::repeating(1, shape.size()));
    if (std::ranges::none_of(strides, [](int64_t stride) { return stride < 0; })) {
      copyElementsSafely(output, sliced);
      return;
    }
    // copyElements walks views forwards only: a slice that steps backwards
    // is gathered into a dense run first, element by element.
    const DenseRun run = DenseRun::scratch(source.scalarType(), output.scalarCount());
    const std::byte *from = sliced.startAddress();
    forEachPositionPair(shape, strides, denseStrides(shape), [&](int64_t a, int64_t c) {
      std::memcpy(run.data() + c * width, from + a * width, std::size_t(width));
    });
    NDArrayMutableRawView destination = output;
    destination.copyElements(run.view().readView());
  });
}

} // namespace TarselRuntime::Layout
