#include "TarselRuntime/Execution/KernelInvocation.h"

#include "TarselRuntime/Support/Log.h"

#include <exception>
#include <limits>
#include <span>
#include <utility>

namespace TarselRuntime {

namespace {

constexpr uint64_t noDelegate = std::numeric_limits<uint64_t>::max();

std::span<const uint32_t> registerList(const flatbuffers::Vector<uint32_t> *list) noexcept {
  return list == nullptr ? std::span<const uint32_t>() : std::span<const uint32_t>(list->data(), list->size());
}

} // namespace

void endIntervalAfterFailure(const TarselCommon::Profiler &profiler,
                             std::optional<TarselCommon::Profiler::OpenInterval> interval) noexcept {
  // The listener never keeps a begin without its end, even for a failed
  // kernel; a listener that fails here must not hide the kernel's error.
  try {
    profiler.endInterval(std::move(interval));
  } catch (const std::exception &error) {
    Log::emit(std::string("Ending the interval of a failed kernel call failed: ") + error.what(),
              Log::Severity::error);
  } catch (...) {
    Log::emit("Ending the interval of a failed kernel call failed with an unknown error.", Log::Severity::error);
  }
}

InvocationContext makeInvocationContext(const QUIB_FB::QUIB_FB_Operation &operation, uint32_t programIndex,
                                        uint32_t symbolIndex, RegisterBank &registers, const CallTable &callTable,
                                        const ExecutionInfo &info, Location location) {
  const uint64_t zulkId = kernelZulkId(operation);
  InvocationContext context{
      .registers = registers.span(),
      .memoryContext = callTable.memoryContext(),
      .inputIndices = registerList(operation.inputs()),
      .outputIndices = registerList(operation.outputs()),
      .symbol = KernelSymbol(info.programReference(programIndex), symbolIndex),
      .profiler = info.profiler,
      .activityId = info.memberFunctionActivity,
      .zulkId = zulkId,
      .intermediateLogger = info.intermediateLogger,
      .location = std::move(location),
  };
  // A delegate logs only its own operation's intermediates.
  if (context.intermediateLogger.isEnabled() &&
      context.symbol.record().kind() == QUIB_FB::QUIB_FB_SymbolKind::delegate) {
    IntermediateLogger::Configuration configuration = context.intermediateLogger.configuration();
    IntermediateLogger::Configuration::OperationSet operations;
    for (const TarselCommon::CompileIdentifiers &identifiers : configuration.logIntermediateOps())
      if (identifiers.id() == zulkId && identifiers.delegateId() != noDelegate)
        operations.insert(identifiers);
    configuration.setLogIntermediateOps(std::move(operations));
    context.intermediateLogger.setConfiguration(std::move(configuration));
  }
  return context;
}

std::string kernelIntervalName(const QUIB_FB::QUIB_FB_Symbol &symbol) {
  const flatbuffers::String *name = symbol.name();
  return "call." + (name == nullptr ? std::string("unknown") : name->str());
}

std::optional<TarselCommon::Profiler::OpenInterval> beginKernelInterval(const InvocationContext &context) {
  if (!context.profiler.wants(TarselCommon::LogEventKind::runtime))
    return std::nullopt;
  return context.profiler.beginInterval(kernelIntervalName(context.symbol.record()),
                                        TarselCommon::LogEventPhase::inference,
                                        TarselCommon::CompileIdentifiers(context.zulkId, noDelegate),
                                        context.activityId);
}

const InvocationContext &KernelCallContexts::prepare(const QUIB_FB::QUIB_FB_Operation &operation,
                                                     uint32_t programIndex, uint32_t symbolIndex,
                                                     RegisterBank &registers, const CallTable &callTable,
                                                     const ExecutionInfo &info, const Location &location) {
  if (!context_ || info_ != &info) {
    context_ = makeInvocationContext(operation, programIndex, symbolIndex, registers, callTable, info, location);
    info_ = &info;
    programIndex_ = programIndex;
    // The first call may be a delegate's, whose logger is narrowed to its
    // own operation; the other calls of the run, and the kernel contexts
    // made here for them, log with the executable's.
    context_->intermediateLogger = info.intermediateLogger;
    kernelContexts_.emplace(RunKernelContexts{context_->kernelExecutionContext(), context_->executionContext()});
    context_->runContexts = &*kernelContexts_;
  } else {
    InvocationContext &context = *context_;
    context.registers = registers.span();
    context.memoryContext = callTable.memoryContext();
    context.inputIndices = registerList(operation.inputs());
    context.outputIndices = registerList(operation.outputs());
    // Most runs stay in one program: the symbol is re-pointed in place.
    if (programIndex != programIndex_ || context.symbol.symbolIndex() != symbolIndex) {
      context.symbol.assign(info.programReference(programIndex), symbolIndex);
      programIndex_ = programIndex;
    }
    context.zulkId = kernelZulkId(operation);
    // Outside the debugger both are unknown and nothing is counted.
    context.location = location;
  }
  if (context_->intermediateLogger.isEnabled() &&
      context_->symbol.record().kind() == QUIB_FB::QUIB_FB_SymbolKind::delegate) {
    delegateContext_ = makeInvocationContext(operation, programIndex, symbolIndex, registers, callTable, info,
                                             context_->location);
    return *delegateContext_;
  }
  return *context_;
}

namespace {
/// Runs the kernel inside its interval, opened when the profiler wants
/// runtime events.
[[gnu::noinline]] void invokeInInterval(const Callable &callable, const InvocationContext &context) {
  std::optional<TarselCommon::Profiler::OpenInterval> interval = beginKernelInterval(context);
  if (!interval) {
    callable.invoke(context);
    return;
  }
  try {
    callable.invoke(context);
  } catch (...) {
    endIntervalAfterFailure(context.profiler, std::move(interval));
    throw;
  }
  context.profiler.endInterval(std::move(interval));
}

/// Without runtime events the kernel is called straight away.
inline void invokeWithInterval(const Callable &callable, const InvocationContext &context) {
  if (context.profiler.wants(TarselCommon::LogEventKind::runtime))
    invokeInInterval(callable, context);
  else
    callable.invoke(context);
}
} // namespace

void invokeKernel(const QUIB_FB::QUIB_FB_Operation &operation, uint32_t programIndex, uint32_t symbolIndex,
                  const Callable &callable, RegisterBank &registers, const CallTable &callTable,
                  const ExecutionInfo &info, Location location) {
  invokeWithInterval(callable, makeInvocationContext(operation, programIndex, symbolIndex, registers, callTable,
                                                     info, std::move(location)));
}

void invokeKernel(const QUIB_FB::QUIB_FB_Operation &operation, uint32_t programIndex, uint32_t symbolIndex,
                  const Callable &callable, RegisterBank &registers, const CallTable &callTable,
                  const ExecutionInfo &info, const Location &location, KernelCallContexts &contexts) {
  invokeWithInterval(callable,
                     contexts.prepare(operation, programIndex, symbolIndex, registers, callTable, info, location));
}

} // namespace TarselRuntime
