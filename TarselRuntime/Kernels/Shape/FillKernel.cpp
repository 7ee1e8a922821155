#include "TarselRuntime/Kernels/Shape/FillKernel.h"

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernels/BuiltinOperands.h"
#include "TarselRuntime/Kernels/DenseDescriptor.h"
#include "TarselRuntime/Kernels/KernelPhases.h"
#include "TarselRuntime/Kernels/Shape/ShapeParameters.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace TarselRuntime::Shape {

namespace {

[[noreturn]] void fail(std::string message) {
  throw KernelError::invalidParameters(fillKernelName, std::move(message));
}

constexpr std::array<KernelPhases, 1> phases{{{fillKernelName, fillTypeInference, fillValueInference}}};

/// The bytes of one element of the fill value types the kernel writes;
/// none for the others.
std::optional<int> fillWidth(ScalarType type) {
  switch (type) {
  case ScalarType::bool_: case ScalarType::int8: case ScalarType::uint8: return 1;
  case ScalarType::float16: case ScalarType::bfloat16: return 2;
  case ScalarType::int32: case ScalarType::float32: return 4;
  case ScalarType::int64: return 8;
  default: return std::nullopt;
  }
}

/// Writes `count` copies of the element at `value` from `start` on, split
/// across threads when large.
template <class Bits> void fillDense(std::byte *start, int64_t count, const std::byte *value) {
  Bits bits;
  std::memcpy(&bits, value, sizeof bits);
  const bool aligned = reinterpret_cast<std::uintptr_t>(start) % alignof(Bits) == 0;
  parallelForBytes(count, int64_t(sizeof bits), [&](int64_t begin, int64_t end) {
    if (aligned) {
      std::fill(reinterpret_cast<Bits *>(start) + begin, reinterpret_cast<Bits *>(start) + end, bits);
      return;
    }
    for (int64_t i = begin; i < end; ++i)
      std::memcpy(start + i * int64_t(sizeof bits), &bits, sizeof bits);
  });
}

} // namespace

std::optional<Callable> resolveFillKernel(const Kernel::ResolutionContext &context) {
  return resolveKernelPhases(context, phases);
}

void fillTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  asKernelError(fillKernelName, [&] {
    Kernel::validateInputCount(fillKernelName, 2, inputs.count());
    const std::optional<NDArrayRawView> shape = inputs.operands().rawTensorViewIfPresent(0);
    if (!shape)
      fail("Expected shape parameter to be available during type inference (param intent).");
    if (shape->scalarType() != ScalarType::int32)
      fail("Expected shape parameter to be int32 type.");
    if (shape->rank() != 1)
      fail("Expected shape parameter to be 1-dimensional, but got rank " + std::to_string(shape->rank()) + ".");
    const std::optional<NDArrayRawView> value = inputs.operands().rawTensorViewIfPresent(1);
    if (!value)
      fail("Expected fill value to be available during type inference (param intent).");
    if (value->rank() != 0)
      fail("Expected fill value to be a scalar (rank 0), but got rank " + std::to_string(value->rank()) + ".");
    std::vector<int64_t> extents = readIntegerEntries(*shape, shape->shape()[0]);
    // Any negative entry is an unknown extent, which descriptors mark -1.
    std::ranges::replace_if(extents, [](int64_t extent) { return extent < 0; }, -1);
    requireOutputSlot(fillKernelName, outputs.count());
    outputs.setDescriptor(0, InferenceValue::Descriptor(denseArrayDescriptor(value->scalarType(), std::move(extents))));
  });
}

void fillValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  asKernelError(fillKernelName, [&] {
    Kernel::validateInputCount(fillKernelName, 2, inputs.count());
    Kernel::validateOutputCount(fillKernelName, 1, outputs.count());
    fillOutput(inputs.rawTensorView(1), outputs.mutableRawTensorView(0));
  });
}

void fillOutput(const NDArrayRawView &value, const NDArrayMutableRawView &output) {
  asKernelError(fillKernelName, [&] {
    if (value.rank() != 0)
      fail("Expected fill value to be a scalar, but got rank " + std::to_string(value.rank()) + ".");
    const ScalarType type = value.scalarType();
    const std::optional<int> width = fillWidth(type);
    if (!width)
      fail("Unsupported scalar type: " + std::string(TarselNumerics::name(type)));
    const std::byte *bits = value._view().startAddress();
    if (!bits)
      fail("Expected the fill value to have storage.");
    if (output.scalarType() != type)
      fail("Expected the output to have scalar type " + std::string(TarselNumerics::name(type)) + ", but it has " +
           std::string(TarselNumerics::name(output.scalarType())) + ".");
    if (!output._view().hasTrivialInterleave())
      fail("Raw view must have trivial interleave to be converted to typed view");
    const int64_t count = output.scalarCount();
    if (count == 0)
      return;
    const NDArrayUnownedView &target = output._view();
    if (!target.isContiguous()) {
      // Any other layout receives the value through a view that repeats
      // its one element over the output's shape.
      const std::vector<int64_t> repeat(std::size_t(output.rank()), 0);
      const NDArrayRawView repeated(std::span<const std::byte>(bits, std::size_t(*width)), 0, type, output.shape(),
                                    repeat);
      NDArrayMutableRawView(target).copyElements(repeated);
      return;
    }
    switch (*width) {
    case 1: fillDense<uint8_t>(target.startAddress(), count, bits); break;
    case 2: fillDense<uint16_t>(target.startAddress(), count, bits); break;
    case 4: fillDense<uint32_t>(target.startAddress(), count, bits); break;
    default: fillDense<uint64_t>(target.startAddress(), count, bits); break;
    }
  });
}

} // namespace TarselRuntime::Shape
