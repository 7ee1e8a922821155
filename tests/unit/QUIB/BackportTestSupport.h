#pragma once
// A runtime program with one value-inference kernel symbol of two outputs,
// wrapped as an engine program, and engine contexts that call it.

#include "QUIB/Backport/BackportExecutionContext.h"
#include "QUIB/ExecutionContext.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <memory>

namespace QUIBTests {

struct BackportProgramFixture {
  std::shared_ptr<const TarselRuntime::Zulk::Program> program;
  uint32_t symbol = 0; // _MVtest.split: (f32 [2]) -> (f32 [2], f32 [2])
};

inline BackportProgramFixture makeBackportProgram() {
  using namespace TarselTestSupport;
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  const uint32_t array = b.addNDArrayType({.elementType = f32, .shape = {2}});
  BackportProgramFixture fixture;
  fixture.symbol = b.addSymbol({.kind = SymbolKind::kernel,
                                .name = "_MVtest.split",
                                .inputTypes = {array},
                                .resultTypes = {array, array},
                                .outputIntents = {OutputIntent::return_, OutputIntent::return_}});
  fixture.program = std::make_shared<const TarselRuntime::Zulk::Program>(
      TarselRuntimeTests::programFromBuiltFile(b.build()));
  return fixture;
}

/// The engine's context of a call of the fixture's symbol by operation 42.
inline QUIB::ExecutionContext engineContext(const BackportProgramFixture &fixture,
                                            std::shared_ptr<void> kernelState = nullptr) {
  QUIB::ExecutionContext context;
  context.descriptor = {std::make_shared<TarselRuntime::BackportProgram>(fixture.program), fixture.symbol, 42};
  context.activityId = TarselCommon::ActivityIdentifier(6, 9);
  context.kernelState = std::move(kernelState);
  context.memory = QUIB::MemoryContext{};
  return context;
}

} // namespace QUIBTests
