// The model layer's cost per call: one `run` of a function whose body is one
// call of a kernel that does nothing (one float32 [4] input, one `out`
// output of the same type), beside that same call alone on the interpreter
// with its registers already loaded. The difference is what a call pays for
// name binding, taking and giving back a state, the expectation checks, the
// allocation of the output (from the function's array pool) and collecting
// the result by name.

#include "TarselRuntime/Execution/Interpreter.h"
#include "TarselRuntime/Kernel/KernelBinding.h"
#include "TarselRuntime/Model/AIModel.h"

#include "tests/support/ProgramFileBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

using namespace TarselRuntime;
using namespace TarselTestSupport;

namespace {

AIModel makeModel() {
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  const uint32_t array = b.addNDArrayType({.elementType = f32, .shape = {4}});
  auto names = [&](const char *name) { return b.addCompositeAttr({b.addStringAttr(name)}); };
  const uint32_t main = b.addSymbol({.name = "main",
                                     .inputTypes = {array},
                                     .resultTypes = {array},
                                     .outputIntents = {OutputIntent::out},
                                     .attributes = b.addDictionaryAttr({{"inputs", names("x")}, {"outputs", names("y")}})});
  const uint32_t nop = b.addSymbol({.kind = SymbolKind::kernel,
                                    .name = "_MVbench.nop",
                                    .inputTypes = {array},
                                    .resultTypes = {array},
                                    .outputIntents = {OutputIntent::out}});
  b.addFunction({.symbol = main,
                 .registerCounts = std::vector<uint32_t>{2},
                 .regions = {RegionSpec{.operations = {OperationSpec::call(nop, {0}, {1})}}}});
  const BuiltFile file = b.build();
  const std::size_t size = file.bytes.size();
  auto *start = new std::byte[size];
  std::memcpy(start, file.bytes.data(), size);
  return AIModel(Zulk::Program::fromBytes(start, start + size, std::nullopt, std::nullopt,
                                          [](SharedMutableBytes::Buffer buffer) { delete[] buffer.start; }));
}

InferenceFunction loadMain() {
  const AIModel::Resolver resolver = [](const KernelResolutionContext &) -> std::optional<KernelBinding> {
    return KernelBinding(Callable::make<CallableKind::inferValue>(
        [](Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &) { benchmark::ClobberMemory(); }));
  };
  return makeModel().loadFunction("main", resolver).value();
}

void BM_ModelRun(benchmark::State &state) {
  const InferenceFunction function = loadMain();
  NDArray x(DimensionArray{4}, ScalarType::float32);
  InferenceFunctionInputs inputs;
  inputs.insert(x, "x");
  for (auto _ : state) {
    InferenceFunctionOutputs outputs = function.run(inputs);
    benchmark::DoNotOptimize(outputs);
  }
}

void BM_InterpreterCallAlone(benchmark::State &state) {
  const InferenceFunction function = loadMain();
  InferenceFunctionState functionState = function.statePool()->take();
  const Executable &executable = *functionState.executable();
  RegisterBank registers(2);
  NDArray x(DimensionArray{4}, ScalarType::float32), y(DimensionArray{4}, ScalarType::float32);
  InferenceFunctionInputs values;
  values.insert(x, "x");
  values.insert(y, "y");
  registers[0] = values.operands.at("x");
  registers[1] = values.operands.at("y");
  FrameStack frames;
  for (auto _ : state)
    Interpreter::runFunction(0, static_cast<uint32_t>(executable.inferValue().functionIndex()), registers,
                             functionState.executableState()->callTable(), executable.executionInfo(), frames);
  function.statePool()->giveBack(std::move(functionState));
}

} // namespace

BENCHMARK(BM_InterpreterCallAlone);
BENCHMARK(BM_ModelRun);
