#pragma once
// A small model for the inference-layer tests, built with the program
// builder, and the test kernels it calls. All arrays are float32.
//
//   f (x: [2,3]) -> (s: [2,3] inout, y: [2,3] out, r: [2,3] return)
//       y := 2x; s += x; r := a fresh array filled with the run number;
//       operation identifier 100
//   g (x: [-1,3]) -> (y: [-1,3] out)           y := 2x
//   #g (meta) -> (meta)                        the output type is x's type
//   h (ctx, x: [-1,3]) -> (y: [-1,3] out)      y := 2x, with the phases
//   $h () -> ctx   ~h (meta) -> ctx   !h (x, y) -> ctx   #h as #g
//   e (ctx, stream, x: [2,3]) -> (y: [2,3] out, r: [2,3] return), $e as $h
//   k (x: [-1,3]) -> (y: [-1,3] out)           as g, without type inference
//
// The kernels record the shapes that reshape saw and can be told to fail in
// reshape or prepare.

#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/ExecutionContext.h"
#include "TarselRuntime/Kernel/KernelBinding.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Model/AIModel.h"
#include "TarselRuntime/Support/KernelError.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TarselRuntimeTests {

struct InferenceTestKernels {
  std::mutex mutex;
  /// The shape of x each reshape run saw, in order.
  std::vector<std::vector<int64_t>> reshapedShapes;
  std::atomic<bool> failReshape{false};
  std::atomic<bool> failPrepare{false};
  std::atomic<int> runs{0};
  /// Run inside test.double when set (used to hold calls open).
  std::function<void()> duringDouble;

  std::vector<std::vector<int64_t>> reshapes() {
    std::lock_guard lock(mutex);
    return reshapedShapes;
  }

  static float *floatsOf(const TarselRuntime::NDArrayMutableRawView &view) {
    return reinterpret_cast<float *>(view._start());
  }
  static const float *floatsOf(const TarselRuntime::NDArrayRawView &view) {
    return reinterpret_cast<const float *>(view._view().startAddress());
  }

  std::optional<TarselRuntime::Callable> kernel(const std::string &name) {
    using namespace TarselRuntime;
    using Kind = CallableKind;
    // The runtime hands kernels dense arrays of the declared layouts.
    if (name == "test.double")
      return Callable::make<Kind::inferValue>([this](Kernel::Inputs in, Kernel::Outputs out, const auto &) {
        if (duringDouble)
          duringDouble();
        const NDArrayRawView x = in.rawTensorView(0);
        float *y = floatsOf(out.mutableRawTensorView(0));
        const float *source = floatsOf(x);
        for (std::size_t i = 0; i < x.bytes().size() / sizeof(float); ++i)
          y[i] = 2 * source[i];
      });
    if (name == "test.accumulate")
      return Callable::make<Kind::inferValue>([](Kernel::Inputs in, Kernel::Outputs out, const auto &) {
        const NDArrayRawView x = in.rawTensorView(0);
        float *s = floatsOf(out.mutableRawTensorView(0));
        const float *source = floatsOf(x);
        for (std::size_t i = 0; i < x.bytes().size() / sizeof(float); ++i)
          s[i] += source[i];
      });
    if (name == "test.produce")
      return Callable::make<Kind::inferValue>([this](Kernel::Inputs, Kernel::Outputs out, const auto &) {
        SharedNDArray array(NDArrayDescriptor(ScalarType::float32, {2, 3}));
        const float value = static_cast<float>(++runs);
        float *data = floatsOf(array.mutableRawView());
        for (int i = 0; i < 6; ++i)
          data[i] = value;
        out.set(0, InferenceValue(array));
      });
    if (name == "test.copy")
      return Callable::make<Kind::inferValue>([](Kernel::Inputs in, Kernel::Outputs out, const auto &) {
        out.operands()[0] = in.operands()[0];
      });
    if (name == "test.seen")
      return Callable::make<Kind::inferValue>([this](Kernel::Inputs in, Kernel::Outputs, const auto &) {
        const auto *type = in.operands()[0] ? in.operands()[0]->getIf<Operand::Kind::type>() : nullptr;
        if (failReshape)
          throw KernelError::invalidParameters("test.seen", "reshape refused");
        std::lock_guard lock(mutex);
        const NDArrayDescriptor *descriptor = type ? (*type)->ndArrayDescriptor() : nullptr;
        reshapedShapes.push_back(descriptor ? std::vector<int64_t>(descriptor->shape().begin(),
                                                                    descriptor->shape().end())
                                            : std::vector<int64_t>{});
      });
    if (name == "test.prepared")
      return Callable::make<Kind::inferValue>([this](Kernel::Inputs, Kernel::Outputs, const auto &) {
        if (failPrepare)
          throw KernelError::invalidParameters("test.prepared", "prepare refused");
      });
    return std::nullopt;
  }

  TarselRuntime::AIModel::Resolver resolver() {
    using namespace TarselRuntime;
    return [this](const KernelResolutionContext &context) -> std::optional<KernelBinding> {
      std::optional<Callable> callable = kernel(context.descriptor().name());
      if (!callable)
        return std::nullopt;
      return KernelBinding(std::move(*callable));
    };
  }
};

struct InferenceTestProgram {
  using SymbolKind = TarselTestSupport::SymbolKind;
  using OutputIntent = TarselTestSupport::OutputIntent;
  using OperationSpec = TarselTestSupport::OperationSpec;

  TarselTestSupport::ProgramFileBuilder b;
  uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  uint32_t fixed = b.addNDArrayType({.elementType = f32, .shape = {2, 3}});
  uint32_t dynamic = b.addNDArrayType({.elementType = f32, .shape = {-1, 3}});
  uint32_t meta = b.addTypeOfTypes("Meta", {dynamic});
  uint32_t context = b.addContextType({});
  uint32_t stream = b.addComputeStreamType();

  uint32_t names(const std::vector<std::string> &list) {
    std::vector<uint32_t> elements;
    for (const std::string &name : list)
      elements.push_back(b.addStringAttr(name));
    return b.addCompositeAttr(elements);
  }
  uint32_t symbol(SymbolKind kind, const std::string &name, std::vector<uint32_t> inputs,
                  std::vector<uint32_t> results, std::vector<OutputIntent> intents = {},
                  std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> argumentNames = {}) {
    if (intents.empty())
      intents.assign(results.size(), OutputIntent::return_);
    std::optional<uint32_t> attributes;
    if (argumentNames)
      attributes = b.addDictionaryAttr({{"inputs", names(argumentNames->first)}, {"outputs", names(argumentNames->second)}});
    return b.addSymbol({.kind = kind,
                        .name = name,
                        .inputTypes = std::move(inputs),
                        .resultTypes = std::move(results),
                        .outputIntents = std::move(intents),
                        .attributes = attributes});
  }
  uint32_t kernel(const std::string &name, std::vector<uint32_t> inputs, std::vector<uint32_t> results) {
    return symbol(SymbolKind::kernel, "_MV" + name, std::move(inputs), std::move(results));
  }
  void define(uint32_t symbol, std::vector<OperationSpec> operations, uint32_t registers, int32_t opId = 0) {
    b.addFunction({.symbol = symbol,
                   .registerCounts = std::vector<uint32_t>{registers},
                   .regions = {{.operations = std::move(operations)}},
                   .opId = opId});
  }

  TarselTestSupport::BuiltFile build() {
    // Data segment 0: six float32 weights 0.5, 1.5, ... 5.5.
    std::vector<uint8_t> weights(6 * sizeof(float));
    for (int i = 0; i < 6; ++i) {
      const float value = static_cast<float>(i) + 0.5f;
      std::memcpy(weights.data() + i * sizeof(float), &value, sizeof(float));
    }
    b.addDataSegment(weights);
    const uint32_t twice = kernel("test.double", {dynamic}, {dynamic});
    const uint32_t accumulate = kernel("test.accumulate", {fixed}, {fixed});
    const uint32_t produce = kernel("test.produce", {}, {fixed});
    const uint32_t copy = kernel("test.copy", {meta}, {meta});
    const uint32_t seen = kernel("test.seen", {meta}, {});
    const uint32_t prepared = kernel("test.prepared", {}, {});
    const uint32_t alloc = kernel("Context.alloc", {}, {context});

    // f: x = 0, s = 1, y = 2, r = 3.
    define(symbol(SymbolKind::function, "f", {fixed}, {fixed, fixed, fixed},
                  {OutputIntent::inout, OutputIntent::out, OutputIntent::return_},
                  std::pair{std::vector<std::string>{"x"}, std::vector<std::string>{"s", "y", "r"}}),
           {OperationSpec::call(twice, {0}, {2}), OperationSpec::call(accumulate, {0}, {1}),
            OperationSpec::call(produce, {}, {3})},
           4, 100);
    // g: x = 0, y = 1.
    define(symbol(SymbolKind::function, "g", {dynamic}, {dynamic}, {OutputIntent::out},
                  std::pair{std::vector<std::string>{"x"}, std::vector<std::string>{"y"}}),
           {OperationSpec::call(twice, {0}, {1})}, 2);
    define(symbol(SymbolKind::function, "#g", {meta}, {meta}), {OperationSpec::call(copy, {0}, {1})}, 2);
    // h: ctx = 0, x = 1, y = 2.
    define(symbol(SymbolKind::function, "h", {context, dynamic}, {dynamic}, {OutputIntent::out},
                  std::pair{std::vector<std::string>{"ctx", "x"}, std::vector<std::string>{"y"}}),
           {OperationSpec::call(twice, {1}, {2})}, 3);
    define(symbol(SymbolKind::function, "$h", {}, {context}), {OperationSpec::call(alloc, {}, {0})}, 1);
    define(symbol(SymbolKind::function, "~h", {meta}, {context}), {OperationSpec::call(seen, {0}, {})}, 2);
    define(symbol(SymbolKind::function, "!h", {dynamic, dynamic}, {context}), {OperationSpec::call(prepared, {}, {})},
           3);
    define(symbol(SymbolKind::function, "#h", {meta}, {meta}), {OperationSpec::call(copy, {0}, {1})}, 2);
    // e: ctx = 0, stream = 1, x = 2, y = 3, r = 4.
    define(symbol(SymbolKind::function, "e", {context, stream, fixed}, {fixed, fixed},
                  {OutputIntent::out, OutputIntent::return_},
                  std::pair{std::vector<std::string>{"ctx", "stream", "x"}, std::vector<std::string>{"y", "r"}}),
           {OperationSpec::call(twice, {2}, {3}), OperationSpec::call(produce, {}, {4})}, 5);
    define(symbol(SymbolKind::function, "$e", {}, {context}), {OperationSpec::call(alloc, {}, {0})}, 1);
    // k: as g, without a type-inference entry.
    define(symbol(SymbolKind::function, "k", {dynamic}, {dynamic}, {OutputIntent::out},
                  std::pair{std::vector<std::string>{"x"}, std::vector<std::string>{"y"}}),
           {OperationSpec::call(twice, {0}, {1})}, 2);
    return b.build();
  }
};

inline TarselRuntime::AIModel inferenceTestModel() {
  InferenceTestProgram program;
  return TarselRuntime::AIModel(programFromBuiltFile(program.build()));
}

/// A dense float32 array of the shape holding `values`.
inline TarselRuntime::NDArray floatArray(std::vector<int64_t> shape, const std::vector<float> &values) {
  TarselRuntime::NDArray array(TarselRuntime::DimensionArray(shape), TarselRuntime::ScalarType::float32);
  TarselRuntime::NDArrayMutableRawView view = array.mutableRawView();
  std::memcpy(view._start(), values.data(), values.size() * sizeof(float));
  return array;
}

/// The elements of a dense float32 value.
inline std::vector<float> floatsIn(const TarselRuntime::InferenceValue::View &value) {
  const TarselRuntime::NDArrayRawView array = value.ndArray().value();
  const float *start = InferenceTestKernels::floatsOf(array);
  return std::vector<float>(start, start + array.bytes().size() / sizeof(float));
}

inline std::vector<int64_t> shapeOf(const TarselRuntime::InferenceValue::View &value) {
  const TarselRuntime::NDArrayRawView array = value.ndArray().value();
  return std::vector<int64_t>(array.shape().begin(), array.shape().end());
}

} // namespace TarselRuntimeTests
