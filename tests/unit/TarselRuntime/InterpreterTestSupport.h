#pragma once
// Shared pieces of the interpreter, asynchronous-run and executable tests:
// test kernels found by op name, a resolver that binds them (after the
// built-in kernels), helpers to read registers, and a blocking wait for an
// operand task.
//
// Test kernels (symbols "_MV<name>"):
//   test.add    out0 := uint64 scalar, raw storage in0 + in1
//   test.copy   out0 := in0
//   test.fail   throws KernelError (invalidParameters) "test.fail", "boom"
//   test.record records the zulkId, activity and location it receives
//   test.wait   suspending; completes when the gate event does, then
//               out0 := in0 (the gate's error fails the call)

#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/KernelResolution.h"
#include "TarselRuntime/Execution/OperandTask.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelBinding.h"
#include "TarselRuntime/Kernels/BuiltinKernelTable.h"
#include "TarselRuntime/Program/CPUEvent.h"
#include "TarselRuntime/Support/Executor.h"
#include "TarselRuntime/Support/KernelError.h"

#include "TarselCommon/Profiler.h"

#include "tests/support/ProgramFileBuilder.h"

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TarselRuntimeTests {

/// What test.record saw, one entry per call.
struct RecordedCall {
  uint64_t zulkId = 0;
  TarselCommon::ActivityIdentifier activity = TarselCommon::ActivityIdentifier::noActivity();
  TarselRuntime::Location location;
};

struct TestKernels {
  std::mutex mutex;
  std::vector<RecordedCall> recorded;
  /// Run by test.record after it recorded its call.
  std::function<void()> onRecord;
  /// test.wait completes when this event does.
  std::shared_ptr<TarselRuntime::CPUEvent> gate = std::make_shared<TarselRuntime::CPUEvent>();

  std::vector<RecordedCall> recordedCalls() {
    std::lock_guard lock(mutex);
    return recorded;
  }

  std::optional<TarselRuntime::Callable> kernel(const std::string &name) {
    using namespace TarselRuntime;
    using Kind = CallableKind;
    if (name == "test.add")
      return Callable::make<Kind::inferValue>([](Kernel::Inputs in, Kernel::Outputs out, const auto &) {
        Scalar sum(ScalarType::uint64, std::nullopt);
        sum.rawStorage = in.scalar(0).value().rawStorage + in.scalar(1).value().rawStorage;
        out.operands().store(0, Operand(sum));
      });
    if (name == "test.copy")
      return Callable::make<Kind::inferValue>([](Kernel::Inputs in, Kernel::Outputs out, const auto &) {
        out.operands()[0] = in.operands()[0];
      });
    if (name == "test.fail")
      return Callable::make<Kind::inferValue>([](Kernel::Inputs, Kernel::Outputs, const auto &) {
        throw KernelError::invalidParameters("test.fail", "boom");
      });
    if (name == "test.record")
      return Callable::make<Kind::inferValue>(
          [this](Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &context) {
            {
              std::lock_guard lock(mutex);
              recorded.push_back({context.descriptor().zulkId(), context.profiling().activityId(),
                                  context.descriptor().location()});
            }
            if (onRecord)
              onRecord();
          });
    if (name == "test.wait")
      return Callable::make<Kind::suspendingInferValue>(
          [gate = gate](Kernel::Inputs in, Kernel::Outputs out, const Kernel::ExecutionContext &,
                        KernelCompletion done) {
            // The registers stay alive until `done` runs.
            CPUEvent::Continuation resume = [gate, in, out, done] {
              if (std::exception_ptr error = gate->error()) {
                done(error);
                return;
              }
              out.operands()[0] = in.operands()[0];
              done(nullptr);
            };
            if (!gate->registerWaiter(resume))
              resume();
          });
    return std::nullopt;
  }

  /// Built-in kernels first, then the test kernels by op name.
  TarselRuntime::CallTableResolver resolver() {
    using namespace TarselRuntime;
    return [this](const Kernel::ResolutionContext &context) -> std::optional<Kernel::Binding> {
      std::optional<Callable> callable =
          resolveKernel(context, [this](const Kernel::ResolutionContext &c) { return kernel(c.descriptor().name()); },
                        builtinKernelLibrary());
      if (!callable)
        return std::nullopt;
      return Kernel::Binding{std::move(*callable)};
    };
  }
};

/// A program under construction: an uint64 scalar type, kernel symbols of
/// the test kernels and the functions the test adds.
struct ProgramSpec {
  using SymbolKind = TarselTestSupport::SymbolKind;
  using OutputIntent = TarselTestSupport::OutputIntent;
  using RegionSpec = TarselTestSupport::RegionSpec;
  using FunctionSpec = TarselTestSupport::FunctionSpec;
  TarselTestSupport::ProgramFileBuilder b;
  uint32_t u64 = b.addScalarType(TarselNumerics::ScalarType::uint64);

  uint32_t symbol(SymbolKind kind, const std::string &name, uint32_t inputs, uint32_t outputs,
                  std::optional<uint32_t> attributes = std::nullopt) {
    return b.addSymbol({.kind = kind,
                        .name = name,
                        .inputTypes = std::vector<uint32_t>(inputs, u64),
                        .resultTypes = std::vector<uint32_t>(outputs, u64),
                        .outputIntents = std::vector<OutputIntent>(outputs, OutputIntent::return_),
                        .attributes = attributes});
  }
  uint32_t kernel(const std::string &name, uint32_t inputs, uint32_t outputs) {
    return symbol(SymbolKind::kernel, "_MV" + name, inputs, outputs);
  }
  uint32_t function(const std::string &name, uint32_t inputs, uint32_t outputs) {
    return symbol(SymbolKind::function, name, inputs, outputs);
  }
  uint32_t define(uint32_t symbol, std::vector<RegionSpec> regions, std::optional<uint32_t> registers = std::nullopt) {
    FunctionSpec spec{.symbol = symbol, .regions = std::move(regions)};
    if (registers)
      spec.registerCounts = std::vector<uint32_t>{*registers};
    return b.addFunction(spec);
  }
};

/// The raw storage of the scalar a register holds; none for anything else.
inline std::optional<uint64_t> scalarIn(const TarselRuntime::Register &reg) {
  const auto *scalar = reg ? reg->getIf<TarselRuntime::Operand::Kind::scalar>() : nullptr;
  return scalar ? std::optional<uint64_t>(scalar->rawStorage) : std::nullopt;
}

inline TarselRuntime::Operand uint64Scalar(uint64_t value) {
  TarselRuntime::Scalar scalar(TarselRuntime::ScalarType::uint64, std::nullopt);
  scalar.rawStorage = value;
  return TarselRuntime::Operand(scalar);
}

/// Blocks the test thread until the event has completed.
inline void waitFor(const std::shared_ptr<TarselRuntime::CPUEvent> &event) {
  std::promise<void> completed;
  std::future<void> done = completed.get_future();
  event->suspendUntilReady([&completed] { completed.set_value(); });
  done.wait();
}

/// A profiler that records every event it receives, in order, as
/// "begin <id>", "end <id>" or "event <id>".
struct RecordingProfiler {
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::vector<TarselCommon::LogEvent>> logged = std::make_shared<std::vector<TarselCommon::LogEvent>>();

  TarselCommon::Profiler profiler(TarselCommon::LogEventKindSet kinds) const {
    using TarselCommon::LogEvent;
    auto nextId = std::make_shared<uint64_t>(100);
    return TarselCommon::Profiler(
        true, TarselCommon::Profiler::Configuration(kinds, false),
        [m = mutex, e = events, l = logged](const LogEvent &event) {
          std::lock_guard lock(*m);
          e->push_back("event " + event.eventId());
          l->push_back(event);
        },
        [m = mutex, e = events, l = logged, nextId](const LogEvent &event) -> uint64_t {
          std::lock_guard lock(*m);
          e->push_back("begin " + event.eventId());
          l->push_back(event);
          return ++*nextId;
        },
        [m = mutex, e = events, l = logged](const LogEvent &event, uint64_t id) {
          std::lock_guard lock(*m);
          e->push_back("end " + event.eventId() + " #" + std::to_string(id));
          l->push_back(event);
        },
        {});
  }

  std::vector<std::string> received() const {
    std::lock_guard lock(*mutex);
    return *events;
  }
  std::vector<TarselCommon::LogEvent> receivedEvents() const {
    std::lock_guard lock(*mutex);
    return *logged;
  }
};

} // namespace TarselRuntimeTests
