#pragma once
// A small program of test kernel symbols, register banks and invocation
// contexts for the tests of callables, kernel bindings and operand logging,
// and a probe kernel of every callable kind that records what it receives.

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Support/KernelError.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TarselRuntimeTests {

/// Symbols of a test program. "scale" kernels multiply their array input
/// (f32, shape [2]) by the integer attribute "scale" (3); "stateful"
/// symbols declare a kernel state ("Context" type) as their first input or
/// as their output; "encode" symbols take a compute stream first.
struct KernelProgram {
  std::shared_ptr<const TarselRuntime::Zulk::Program> program;
  uint32_t scale = 0;          // _MVtest.scale: (array) -> array
  uint32_t scaleType = 0;      // _MTtest.scale: (array) -> array
  uint32_t stateful = 0;       // _MVtest.stateful: (state, array) -> array
  uint32_t initialize = 0;     // _MItest.stateful: (array) -> state
  uint32_t prepare = 0;        // _MPtest.stateful: (array) -> state
  uint32_t reshape = 0;        // _MRtest.stateful: (array) -> state
  uint32_t encode = 0;         // _MVtest.encode: (stream, array) -> array
  uint32_t statefulEncode = 0; // _MVtest.statefulEncode: (stream, state, array) -> array
};

inline KernelProgram makeKernelProgram() {
  using namespace TarselTestSupport;
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  const uint32_t array = b.addNDArrayType({.elementType = f32, .shape = {2}});
  const uint32_t state = b.addContextType({});
  const uint32_t stream = b.addComputeStreamType();
  const uint32_t attributes = b.addDictionaryAttr({{"scale", b.addIntegerAttr(3)}});
  auto symbol = [&](const char *name, std::vector<uint32_t> inputs, uint32_t result) {
    return b.addSymbol({.kind = SymbolKind::kernel,
                        .name = name,
                        .inputTypes = std::move(inputs),
                        .resultTypes = {result},
                        .outputIntents = {OutputIntent::return_},
                        .attributes = attributes});
  };
  KernelProgram p;
  p.scale = symbol("_MVtest.scale", {array}, array);
  p.scaleType = symbol("_MTtest.scale", {array}, array);
  p.stateful = symbol("_MVtest.stateful", {state, array}, array);
  p.initialize = symbol("_MItest.stateful", {array}, state);
  p.prepare = symbol("_MPtest.stateful", {array}, state);
  p.reshape = symbol("_MRtest.stateful", {array}, state);
  p.encode = symbol("_MVtest.encode", {stream, array}, array);
  p.statefulEncode = symbol("_MVtest.statefulEncode", {stream, state, array}, array);
  p.program = std::make_shared<const TarselRuntime::Zulk::Program>(programFromBuiltFile(b.build()));
  return p;
}

/// The elements of the f32 array a register holds; empty for anything else.
inline std::vector<float> floatsIn(const TarselRuntime::Register &reg) {
  using namespace TarselRuntime;
  const UnsafeNDArrayReference *reference = reg ? reg->getIf<Operand::Kind::ndArray>() : nullptr;
  if (!reference)
    return {};
  const NDArrayRawView view(reference->unownedView());
  const float *start = view.view<float>()._start();
  return std::vector<float>(start, start + view.scalarCount());
}

/// The custom object a register holds; null for anything else.
inline TarselRuntime::CustomObject customIn(const TarselRuntime::Register &reg) {
  const auto *object = reg ? reg->getIf<TarselRuntime::Operand::Kind::custom>() : nullptr;
  return object ? *object : nullptr;
}

/// The call of `symbol` with the given register numbers over `bank`.
inline TarselRuntime::InvocationContext invocation(const KernelProgram &program, uint32_t symbol,
                                                   std::vector<TarselRuntime::Register> &bank,
                                                   const std::vector<uint32_t> &inputs,
                                                   const std::vector<uint32_t> &outputs,
                                                   TarselRuntime::IntermediateLogger logger = {},
                                                   uint64_t zulkId = 7) {
  return TarselRuntime::InvocationContext{.registers = bank,
                                          .inputIndices = inputs,
                                          .outputIndices = outputs,
                                          .symbol = TarselRuntime::KernelSymbol(program.program, symbol),
                                          .zulkId = zulkId,
                                          .intermediateLogger = std::move(logger)};
}

/// What a probe kernel saw, and how it behaves.
struct Probe {
  bool called = false;
  /// The kernelState of its context, or the state it received in-out.
  TarselRuntime::CustomObject receivedState;
  int64_t inputCount = -1;
  TarselRuntime::ComputeStreamReference stream;
  /// Whether input 0 held an array type (reshape and type inference).
  bool inputWasType = false;
  /// Returned by initialize kinds; replaces the state in prepare kinds.
  TarselRuntime::CustomObject nextState;
  /// Thrown before anything else when set.
  std::optional<TarselRuntime::KernelError> error;
};

/// A kernel of `kind` that records into `probe`. Kernels that take inputs
/// touch input 0 (when there is one) through their interface.
TarselRuntime::Callable probeCallable(TarselRuntime::CallableKind kind, Probe &probe);

} // namespace TarselRuntimeTests
