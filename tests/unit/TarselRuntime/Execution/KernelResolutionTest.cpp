#include "TarselRuntime/Execution/KernelResolution.h"

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Support/TarselError.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/KernelCallFixture.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include "TarselCommon/Profiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace TarselTestSupport;
using namespace TarselRuntime;
using TarselRuntimeTests::Probe;
using TarselRuntimeTests::probeCallable;

/// Symbols of the resolution tests.
struct ResolutionProgram {
  std::shared_ptr<const Zulk::Program> program;
  uint32_t barrierAsFunction = 0; // kind byte 0, op name "barrier"
  uint32_t plainFunction = 0;     // kind byte 0
  uint32_t oddKind = 0;           // kind byte 7, reads as 0
  uint32_t scale = 0;             // kernel, inferValue
  uint32_t encode = 0;            // kernel, inferValue with a compute stream first
  uint32_t encodeLetter = 0;      // kernel, "E" symbol
};

ResolutionProgram makeResolutionProgram() {
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  const uint32_t array = b.addNDArrayType({.elementType = f32, .shape = {2}});
  const uint32_t stream = b.addComputeStreamType();
  auto symbol = [&](SymbolKind kind, const char *name, std::vector<uint32_t> inputs) {
    return b.addSymbol({.kind = kind, .name = name, .inputTypes = std::move(inputs), .resultTypes = {array},
                        .outputIntents = {OutputIntent::return_}});
  };
  ResolutionProgram p;
  p.barrierAsFunction = symbol(SymbolKind::function, "_MVbarrier", {});
  p.plainFunction = symbol(SymbolKind::function, "_MVtest.plain", {array});
  p.oddKind = symbol(static_cast<SymbolKind>(7), "_MVtest.odd", {array});
  p.scale = symbol(SymbolKind::kernel, "_MVtest.scale", {array});
  p.encode = symbol(SymbolKind::kernel, "_MVtest.encode", {stream, array});
  p.encodeLetter = symbol(SymbolKind::kernel, "_MEtest.encodeLetter", {array});
  p.program = std::make_shared<const Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(b.build()));
  return p;
}

Kernel::ResolutionContext contextFor(const ResolutionProgram &p, uint32_t symbol) {
  return Kernel::ResolutionContext(Kernel::Descriptor(p.program, symbol, 3));
}

/// A resolver that answers with a callable of `kind` and notes that it was
/// asked.
struct FakeResolver {
  std::optional<CallableKind> answer;
  bool asked = false;
  Probe probe;
  KernelResolver resolver() {
    return [this](const Kernel::ResolutionContext &) -> std::optional<Callable> {
      asked = true;
      if (!answer)
        return std::nullopt;
      return probeCallable(*answer, probe);
    };
  }
};

TEST(KernelResolutionTest, ResolvesThroughBuiltinsResolverAndLibraryInOrder) {
  const ResolutionProgram p = makeResolutionProgram();
  struct Case {
    const char *label;
    uint32_t symbol;
    std::optional<CallableKind> resolverAnswer;
    std::optional<CallableKind> expected;
    bool resolverAsked;
  };
  const std::vector<Case> cases = {
      {"built-in wins over the resolver, whatever the kind byte", p.barrierAsFunction, CallableKind::encode,
       CallableKind::inferValue, false},
      {"kind byte function resolves to nothing", p.plainFunction, CallableKind::inferValue, std::nullopt, false},
      {"unknown kind byte reads as function", p.oddKind, CallableKind::inferValue, std::nullopt, false},
      {"resolver's kernel", p.scale, CallableKind::inferValue, CallableKind::inferValue, true},
      {"neither resolver nor library", p.scale, std::nullopt, std::nullopt, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    FakeResolver fake;
    fake.answer = c.resolverAnswer;
    const std::optional<Callable> found = resolveKernel(contextFor(p, c.symbol), fake.resolver());
    EXPECT_EQ(found.has_value(), c.expected.has_value());
    if (found && c.expected) {
      EXPECT_EQ(found->kind(), *c.expected);
    }
    EXPECT_EQ(fake.asked, c.resolverAsked);
  }
}

TEST(KernelResolutionTest, ResolverErrorsEndResolution) {
  const ResolutionProgram p = makeResolutionProgram();
  const KernelResolver failing = [](const Kernel::ResolutionContext &) -> std::optional<Callable> {
    throw TarselError::missingValue("resolver failed");
  };
  TarselRuntimeTests::expectError([&] { resolveKernel(contextFor(p, p.scale), failing); },
                                  TarselError::missingValue("resolver failed").what());
}

TEST(KernelResolutionTest, EncodeSymbolsGetEncodingClosures) {
  const ResolutionProgram p = makeResolutionProgram();
  struct Case {
    uint32_t symbol;
    CallableKind found;
    CallableKind expected;
  };
  const std::vector<Case> cases = {
      {p.encode, CallableKind::inferValue, CallableKind::encode},
      {p.encode, CallableKind::deprecatedInferValue, CallableKind::encode},
      {p.encode, CallableKind::encode, CallableKind::encode},
      {p.encode, CallableKind::deprecatedEncodingInferValue, CallableKind::deprecatedEncodingInferValue},
      {p.encode, CallableKind::ownedEncodingInferValue, CallableKind::ownedEncodingInferValue},
      {p.encodeLetter, CallableKind::inferValue, CallableKind::encode},
      // Not an encode symbol: nothing is adapted.
      {p.scale, CallableKind::inferType, CallableKind::inferType},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(name(c.found)));
    Probe probe;
    const auto adapted = adaptForEncoding(probeCallable(c.found, probe), contextFor(p, c.symbol));
    ASSERT_TRUE(adapted.has_value());
    EXPECT_EQ(adapted->kind(), c.expected);
  }
  EXPECT_FALSE(adaptForEncoding(std::nullopt, contextFor(p, p.encode)).has_value());
}

TEST(KernelResolutionTest, AnEncodeSymbolResolvedToAnotherKindIsRefused) {
  const ResolutionProgram p = makeResolutionProgram();
  FakeResolver fake;
  fake.answer = CallableKind::inferType;
  EXPECT_EQ(TarselRuntimeTests::refusal([&] { resolveKernel(contextFor(p, p.encode), fake.resolver()); }),
            "Expected to resolve an `encode` kernel for test.encode, but we got Callable.inferType");
}

// --- The encode wrapper -----------------------------------------------------

struct RecordedEvents {
  std::vector<TarselCommon::LogEvent> begins;
  std::vector<TarselCommon::LogEvent> ends;
};

TarselCommon::Profiler recordingProfiler(const std::shared_ptr<RecordedEvents> &events, bool enabled) {
  return TarselCommon::Profiler(
      enabled, TarselCommon::Profiler::Configuration({TarselCommon::LogEventKind::runtime}, false), {},
      [events](const TarselCommon::LogEvent &event) {
        events->begins.push_back(event);
        return uint64_t{99};
      },
      [events](const TarselCommon::LogEvent &event, uint64_t id) {
        EXPECT_EQ(id, 99u);
        events->ends.push_back(event);
      },
      {});
}

class EncodeWrapperTest : public ::testing::Test {
protected:
  Kernel::ExecutionContext context(TarselCommon::Profiler profiler, uint32_t activityCode,
                                   CustomObject state = nullptr) const {
    // A real location, which the wrapped kernel must not see.
    return Kernel::ExecutionContext(Kernel::Descriptor(p.program, p.encode, 3, Location::opID({.opID = 12})),
                                    Kernel::ProfilingContext(std::move(profiler),
                                                             TarselCommon::ActivityIdentifier(activityCode, 42)),
                                    Kernel::DebuggingContext(IntermediateLogger()), std::move(state));
  }
  /// Runs `callable` (of kind encode) with input register 2 and output
  /// register 3 of `bank`.
  void run(const Callable &callable, std::vector<Register> &bank, const Kernel::ExecutionContext &context) {
    const std::vector<uint32_t> inputs = {2};
    const std::vector<uint32_t> outputs = {3};
    const auto *closure = callable.closure<CallableKind::encode>();
    ASSERT_NE(closure, nullptr);
    (*closure)(std::make_shared<ComputeStream>(), Kernel::Inputs(bank, inputs), Kernel::Outputs(bank, outputs),
               context);
  }

  ResolutionProgram p = makeResolutionProgram();
};

TEST_F(EncodeWrapperTest, OutputsStoredByTheKernelReachTheCaller) {
  const SharedNDArray input = TarselRuntimeTests::floats({1, 2}, {2});
  const SharedNDArray result = TarselRuntimeTests::floats({5, 6}, {2});
  std::vector<uint32_t> seenInputRegisters;
  const Callable wrapped = makeEncodeWrapper([&](Kernel::Inputs in, Kernel::Outputs out, const Kernel::ExecutionContext &c) {
    seenInputRegisters.push_back(in.operands().registerNumber(0));
    EXPECT_EQ(TarselRuntimeTests::floatsIn(in.operands()[0]), (std::vector<float>{1, 2}));
    EXPECT_EQ(c.descriptor().location(), Location::unknown());
    out.set(0, InferenceValue(result));
  });
  std::vector<Register> bank(4);
  bank[2] = TarselRuntimeTests::arrayOperand(input);
  run(wrapped, bank, context(TarselCommon::Profiler(), 6));
  // The kernel sees copies addressed 0, 1, ...; what it stored is copied
  // back into the caller's output register.
  EXPECT_EQ(seenInputRegisters, std::vector<uint32_t>{0});
  EXPECT_EQ(TarselRuntimeTests::floatsIn(bank[3]), (std::vector<float>{5, 6}));
  EXPECT_EQ(TarselRuntimeTests::floatsIn(bank[2]), (std::vector<float>{1, 2}));
}

TEST_F(EncodeWrapperTest, AnOlderInterfaceKernelGetsTheKernelState) {
  Probe probe;
  const Callable found = probeCallable(CallableKind::deprecatedInferValue, probe);
  const auto adapted = adaptForEncoding(found, contextFor(p, p.encode));
  ASSERT_TRUE(adapted && adapted->kind() == CallableKind::encode);
  const CustomObject state = std::make_shared<int>(7);
  std::vector<Register> bank(4);
  bank[2] = TarselRuntimeTests::arrayOperand(TarselRuntimeTests::floats({1, 2}, {2}));
  run(*adapted, bank, context(TarselCommon::Profiler(), 6, state));
  EXPECT_TRUE(probe.called);
  EXPECT_EQ(probe.receivedState, state);
}

TEST_F(EncodeWrapperTest, ProfilingRecordsOneIntervalPerCallUnderAnEncodingActivity) {
  struct Case {
    const char *label;
    bool enabled;
    uint32_t activityCode;
    bool recorded;
  };
  const std::vector<Case> cases = {
      {"encoding activity", true, 6, true},
      {"profiler disabled", false, 6, false},
      // Not an encoding activity: the error is logged and the kernel runs
      // without its interval.
      {"execute activity", true, 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    auto events = std::make_shared<RecordedEvents>();
    bool called = false;
    const Callable wrapped =
        makeEncodeWrapper([&](Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &) { called = true; });
    std::vector<Register> bank(4);
    run(wrapped, bank, context(recordingProfiler(events, c.enabled), c.activityCode));
    EXPECT_TRUE(called);
    if (!c.recorded) {
      EXPECT_TRUE(events->begins.empty());
      EXPECT_TRUE(events->ends.empty());
      continue;
    }
    ASSERT_EQ(events->begins.size(), 1u);
    ASSERT_EQ(events->ends.size(), 1u);
    for (const auto *event : {&events->begins[0], &events->ends[0]}) {
      EXPECT_EQ(event->eventId(), "async_call._MVtest.encode");
      EXPECT_EQ(event->phase(), TarselCommon::LogEventPhase::inference);
      EXPECT_EQ(event->activityId().code(), 7u);
      EXPECT_EQ(event->activityId().instanceId(), 42u);
    }
  }
}

TEST_F(EncodeWrapperTest, AFailingKernelStillClosesItsInterval) {
  auto events = std::make_shared<RecordedEvents>();
  const Callable wrapped = makeEncodeWrapper([](Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &) {
    throw TarselError::invalidValue("kernel failed");
  });
  std::vector<Register> bank(4);
  TarselRuntimeTests::expectError([&] { run(wrapped, bank, context(recordingProfiler(events, true), 6)); },
                                  TarselError::invalidValue("kernel failed").what());
  EXPECT_EQ(events->begins.size(), 1u);
  EXPECT_EQ(events->ends.size(), 1u);
  EXPECT_FALSE(bank[3].has_value());
}

} // namespace
