#include "TarselRuntime/Kernels/Reduce/ReduceKernel.h"

#include "TarselNumerics/CastRules.h"
#include "TarselRuntime/Kernels/DenseRun.h"
#include "TarselRuntime/Kernels/OpNameResolver.h"
#include "TarselRuntime/Kernels/ParameterLists.h"
#include "TarselRuntime/Kernels/Reduce/ReduceLoops.h"
#include "TarselRuntime/Support/KernelError.h"

#include <array>
#include <string>

namespace TarselRuntime::Reduce {

namespace {

bool isReducedFloat(ScalarType t) {
  return t == ScalarType::float16 || t == ScalarType::float32 || t == ScalarType::float64 ||
         t == ScalarType::bfloat16;
}

/// int8 … int64 and uint8 … uint64.
bool isReducedInteger(ScalarType t) {
  return TarselNumerics::Cast::group(t) == TarselNumerics::Cast::Group::integer;
}

bool isSupported(ReductionKind kind, ScalarType t) {
  switch (kind) {
  case ReductionKind::any:
  case ReductionKind::all: return t == ScalarType::bool_ || t == ScalarType::uint8;
  case ReductionKind::mean: return isReducedFloat(t);
  default: return isReducedFloat(t) || isReducedInteger(t);
  }
}

constexpr std::string_view plainName(ReductionKind kind) {
  switch (kind) {
  case ReductionKind::sum: return "tarsel.reduce_sum";
  case ReductionKind::mean: return "tarsel.reduce_mean";
  case ReductionKind::max: return "tarsel.reduce_max";
  case ReductionKind::min: return "tarsel.reduce_min";
  case ReductionKind::product: return "tarsel.reduce_product";
  case ReductionKind::any: return "tarsel.any";
  case ReductionKind::all: return "tarsel.all";
  }
  return "";
}

template <ReductionKind K>
void reductionTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  inferReductionType(plainName(K), inputs, outputs);
}

template <ReductionKind K>
void reductionValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  reduceValue(plainName(K), K, inputs, outputs);
}

template <ReductionKind K> constexpr OpNameEntry entry(std::string_view name) {
  return {name, reductionTypeInference<K>, reductionValueInference<K>};
}

constexpr std::array<OpNameEntry, 2> sumEntries{entry<ReductionKind::sum>("tarsel.reduce_sum"),
                                                entry<ReductionKind::sum>("tarsel.decomposable.reduce_sum")};
constexpr std::array<OpNameEntry, 2> meanEntries{entry<ReductionKind::mean>("tarsel.reduce_mean"),
                                                 entry<ReductionKind::mean>("tarsel.decomposable.reduce_mean")};
constexpr std::array<OpNameEntry, 2> maxEntries{entry<ReductionKind::max>("tarsel.reduce_max"),
                                                entry<ReductionKind::max>("tarsel.decomposable.reduce_max")};
constexpr std::array<OpNameEntry, 2> minEntries{entry<ReductionKind::min>("tarsel.reduce_min"),
                                                entry<ReductionKind::min>("tarsel.decomposable.reduce_min")};
constexpr std::array<OpNameEntry, 2> productEntries{
    entry<ReductionKind::product>("tarsel.reduce_product"),
    entry<ReductionKind::product>("tarsel.decomposable.reduce_product")};
constexpr std::array<OpNameEntry, 1> anyEntries{entry<ReductionKind::any>("tarsel.any")};
constexpr std::array<OpNameEntry, 1> allEntries{entry<ReductionKind::all>("tarsel.all")};

} // namespace

void reduceValue(std::string_view kernelName, ReductionKind kind, const Kernel::Inputs &inputs,
                 const Kernel::Outputs &outputs) {
  asKernelError(kernelName, [&] {
    Kernel::validateInputCount(kernelName, 2, inputs.count());
    Kernel::validateOutputCount(kernelName, 1, outputs.count());
    const NDArrayRawView input = inputs.rawTensorView(0);
    const NDArrayRawView axesParameter = inputs.rawTensorView(1);
    const NDArrayMutableRawView output = outputs.mutableRawTensorView(0);
    reduceArray(kernelName, kind, input, reductionAxes(kernelName, axesParameter, input.rank()), output);
  });
}

void reduceArray(std::string_view kernelName, ReductionKind kind, const NDArrayRawView &input,
                 std::span<const int64_t> axes, const NDArrayMutableRawView &output) {
  asKernelError(kernelName, [&] {
    validateReductionAxes(axes, input.rank(), kernelName);
    const ScalarType type = output.scalarType();
    if (!isSupported(kind, type)) {
      std::string message = "Unsupported scalar type for " + std::string(kernelName) + ": " +
                            std::string(TarselNumerics::name(type));
      if (kind == ReductionKind::any || kind == ReductionKind::all)
        message += ". Only bool is supported.";
      throw KernelError::invalidParameters(std::string(kernelName), std::move(message));
    }
    requireOutput(kernelName, output, input.scalarType(), reducedShape(input.shape(), axes));

    std::optional<DenseRun> inputCopy;
    const NDArrayUnownedView source = withTrivialInterleave(input, inputCopy);
    // The loops write a dense, aligned run: the output's own elements when
    // it is one and shares no byte with the input, else a scratch run whose
    // elements are then copied into the output's layout.
    const int64_t count = output.scalarCount();
    std::byte *direct = output._start();
    const bool writeDirectly =
        output._view().isContiguous() && direct &&
        reinterpret_cast<std::uintptr_t>(direct) % std::size_t(TarselNumerics::byteCount(type)) == 0 &&
        !viewsOverlap(source, output._view());
    std::optional<DenseRun> scratch;
    if (!writeDirectly)
      scratch.emplace(DenseRun::scratch(type, count));
    std::byte *target = writeDirectly ? direct : scratch->data();
    if (isReducedFloat(type))
      reduceFloatingPoint(kind, source, axes, target);
    else
      reduceIntegers(kind, source, axes, target);
    if (scratch && count > 0) {
      NDArrayMutableRawView destination = output;
      destination.copyElements(scratch->view().readView());
    }
  });
}

std::optional<Callable> resolveReduceSumKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, sumEntries);
}
std::optional<Callable> resolveReduceMeanKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, meanEntries);
}
std::optional<Callable> resolveReduceMaxKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, maxEntries);
}
std::optional<Callable> resolveReduceMinKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, minEntries);
}
std::optional<Callable> resolveReduceProductKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, productEntries);
}
std::optional<Callable> resolveAnyKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, anyEntries);
}
std::optional<Callable> resolveAllKernel(const Kernel::ResolutionContext &context) {
  return resolveByOpName(context, allEntries);
}

} // namespace TarselRuntime::Reduce
