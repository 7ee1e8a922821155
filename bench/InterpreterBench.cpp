// Interpreter overhead: a function of 10,000 `call` operations of a kernel
// that does nothing, run on the register interpreter. The counter "ns/call"
// is the wall time per call: fetching the operation, looking up the call
// table, preparing the kernel's invocation context and dispatching the
// callable by its kind. Variants: the kernel of the newer interface with
// one input and one output, the same with no operands, and the register
// interface's value-inference kernel; plus the whole execute phase of an
// executable with the profiler disabled.
//
// BM_BareClosureCall is the baseline to read the others against: the same
// no-op closure called 10,000 times through std::function with operands and
// context made once, so that "ns/call" of a variant divided by the
// baseline's, from the same run, tells what the call machinery adds on this
// machine.

#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/Executable.h"
#include "TarselRuntime/Execution/ExecutableState.h"
#include "TarselRuntime/Execution/Interpreter.h"
#include "TarselRuntime/Execution/KernelInvocation.h"
#include "TarselRuntime/Kernel/KernelBinding.h"

#include "tests/support/ProgramFileBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;

namespace {

constexpr uint32_t callCount = 10000;

enum class Variant { oneInOneOut, noOperands, registerInterface };

struct Bench {
  std::shared_ptr<const Executable> executable;
  std::shared_ptr<const CallTable> table;
  ExecutionInfo info;
};

Zulk::Program loadBytes(const BuiltFile &file) {
  const std::size_t size = file.bytes.size();
  auto *start = new std::byte[size];
  std::memcpy(start, file.bytes.data(), size);
  return Zulk::Program::fromBytes(start, start + size, std::nullopt, std::nullopt,
                                  [](SharedMutableBytes::Buffer buffer) { delete[] buffer.start; });
}

Bench makeBench(Variant variant) {
  ProgramFileBuilder b;
  const uint32_t u64 = b.addScalarType(TarselNumerics::ScalarType::uint64);
  const bool operands = variant != Variant::noOperands;
  const uint32_t main = b.addSymbol({.name = "main"});
  const uint32_t nop = b.addSymbol({.kind = SymbolKind::kernel,
                                    .name = "_MVbench.nop",
                                    .inputTypes = operands ? std::vector<uint32_t>{u64} : std::vector<uint32_t>{},
                                    .resultTypes = operands ? std::vector<uint32_t>{u64} : std::vector<uint32_t>{},
                                    .outputIntents = operands ? std::vector<OutputIntent>{OutputIntent::return_}
                                                              : std::vector<OutputIntent>{}});
  RegionSpec region;
  region.operations.reserve(callCount);
  for (uint32_t i = 0; i < callCount; ++i)
    region.operations.push_back(operands ? OperationSpec::call(nop, {0}, {1}) : OperationSpec::call(nop, {}, {}));
  b.addFunction({.symbol = main, .registerCounts = std::vector<uint32_t>{2}, .regions = {std::move(region)}});
  const Zulk::Program program = loadBytes(b.build());

  const CallTableResolver resolver = [variant](const Kernel::ResolutionContext &) -> std::optional<Kernel::Binding> {
    if (variant == Variant::registerInterface)
      return Kernel::Binding{KernelBinding::inferValue([](BoundOperands, MutableBoundOperands, const ExecutionContext &) {
                               benchmark::ClobberMemory();
                             }).callable()};
    return Kernel::Binding::inferValue([](Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &) {
      benchmark::ClobberMemory();
    });
  };
  const auto descriptor = Zulk::Executable::named(program, "main");
  Bench bench;
  bench.executable = Executable::make(*descriptor);
  bench.table = buildCallTable(*descriptor, {}, resolver).callTable;
  bench.info = bench.executable->executionInfo();
  return bench;
}

/// "ns/call": the CPU time divided by the calls made (an inverted rate,
/// printed with its unit, e.g. "40ns").
void reportPerCall(benchmark::State &state) {
  state.counters["ns/call"] = benchmark::Counter(static_cast<double>(state.iterations()) * callCount,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runInterpreter(benchmark::State &state, Variant variant) {
  const Bench bench = makeBench(variant);
  RegisterBank registers(2);
  FrameStack frames;
  for (auto _ : state)
    Interpreter::runFunction(0, 0, registers, bench.table, bench.info, frames);
  reportPerCall(state);
}

void BM_CallsOneInputOneOutput(benchmark::State &state) { runInterpreter(state, Variant::oneInOneOut); }
void BM_CallsWithoutOperands(benchmark::State &state) { runInterpreter(state, Variant::noOperands); }
void BM_CallsRegisterInterface(benchmark::State &state) { runInterpreter(state, Variant::registerInterface); }

void BM_ExecutePhase(benchmark::State &state) {
  const Bench bench = makeBench(Variant::oneInOneOut);
  ExecutableState executableState(bench.table, bench.executable);
  for (auto _ : state)
    bench.executable->runInferValue(executableState, TarselCommon::ActivityIdentifier::noActivity(), true);
  reportPerCall(state);
}

/// The floor set by the kernel framework: the same kernel invoked 10,000
/// times through one invocation context prepared as a run prepares it (the
/// kernel borrows the run's context), without the interpreter.
void BM_CallableInvokeOnly(benchmark::State &state) {
  const Bench bench = makeBench(Variant::oneInOneOut);
  const auto &entry = bench.table->entryReference(0, 1);
  const Callable &callable = std::get<Callable>(entry);
  RegisterBank registers(2);
  const auto &operation = *bench.info.programs[0]->function(0).regions()->Get(0)->operations()->Get(0);
  KernelCallContexts contexts;
  const InvocationContext &context =
      contexts.prepare(operation, 0, 1, registers, *bench.table, bench.info, Location::unknown());
  for (auto _ : state)
    for (uint32_t i = 0; i < callCount; ++i)
      callable.invoke(context);
  reportPerCall(state);
}

/// The same through an invocation context made on its own, for which every
/// call builds the kernel's context.
void BM_CallableInvokeOwnContext(benchmark::State &state) {
  const Bench bench = makeBench(Variant::oneInOneOut);
  const auto &entry = bench.table->entryReference(0, 1);
  const Callable &callable = std::get<Callable>(entry);
  RegisterBank registers(2);
  const auto &operation = *bench.info.programs[0]->function(0).regions()->Get(0)->operations()->Get(0);
  const InvocationContext context =
      makeInvocationContext(operation, 0, 1, registers, *bench.table, bench.info, Location::unknown());
  for (auto _ : state)
    for (uint32_t i = 0; i < callCount; ++i)
      callable.invoke(context);
  reportPerCall(state);
}

/// The baseline: the no-op closure of the newer interface called through
/// std::function, with its operands and context made once.
void BM_BareClosureCall(benchmark::State &state) {
  const Bench bench = makeBench(Variant::oneInOneOut);
  RegisterBank registers(2);
  const uint32_t inputIndices[] = {0};
  const uint32_t outputIndices[] = {1};
  const Kernel::Inputs inputs(OperandList(registers.span(), inputIndices));
  const Kernel::Outputs outputs(MutableOperandList(registers.span(), outputIndices));
  const Kernel::ExecutionContext context(Kernel::Descriptor(bench.info.programs[0], 1, 0),
                                         Kernel::ProfilingContext(bench.info.profiler,
                                                                  bench.info.memberFunctionActivity),
                                         Kernel::DebuggingContext(bench.info.intermediateLogger));
  CallableClosure<CallableKind::inferValue> closure = [](Kernel::Inputs, Kernel::Outputs,
                                                         const Kernel::ExecutionContext &) {
    benchmark::ClobberMemory();
  };
  // Keeps the compiler from seeing through the std::function.
  benchmark::DoNotOptimize(closure);
  for (auto _ : state)
    for (uint32_t i = 0; i < callCount; ++i)
      closure(inputs, outputs, context);
  reportPerCall(state);
}

} // namespace

BENCHMARK(BM_BareClosureCall);
BENCHMARK(BM_CallableInvokeOnly);
BENCHMARK(BM_CallableInvokeOwnContext);
BENCHMARK(BM_CallsOneInputOneOutput);
BENCHMARK(BM_CallsWithoutOperands);
BENCHMARK(BM_CallsRegisterInterface);
BENCHMARK(BM_ExecutePhase);
