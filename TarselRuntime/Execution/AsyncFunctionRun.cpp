#include "TarselRuntime/Execution/AsyncFunctionRun.h"

#include "TarselRuntime/Execution/DebuggerState.h"
#include "TarselRuntime/Execution/KernelInvocation.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Program/ProgramFileError.h"

#include <atomic>
#include <coroutine>
#include <exception>
#include <string>
#include <utility>

namespace TarselRuntime {

using QUIB_FB::QUIB_FB_Opcode;
using QUIB_FB::QUIB_FB_Operation;

namespace {

/// Awaits a suspending kernel: starts it, and resumes the awaiting task
/// when the kernel reports completion. A completion that arrives before
/// invokeAsync returns lets the task go on at once, on this thread;
/// a later one resumes it on the executor. Either way the task holds no
/// thread while it waits.
class SuspendingKernelAwaiter {
public:
  SuspendingKernelAwaiter(const Callable &callable, const InvocationContext &context)
      : callable_(callable), context_(context), state_(std::make_shared<State>()) {}

  bool await_ready() const noexcept { return false; }

  bool await_suspend(std::coroutine_handle<> handle) {
    state_->handle = handle;
    // Errors thrown here (a callable that cannot run asynchronously) are
    // rethrown in the awaiting task.
    callable_.invokeAsync(context_, [state = state_](std::exception_ptr error) {
      state->error = std::move(error);
      if (state->phase.exchange(completed, std::memory_order_acq_rel) == suspended)
        detail::resumeOnExecutor(state->handle);
    });
    return state_->phase.exchange(suspended, std::memory_order_acq_rel) != completed;
  }

  void await_resume() const {
    if (state_->error)
      std::rethrow_exception(state_->error);
  }

private:
  static constexpr int started = 0;
  static constexpr int completed = 1;
  static constexpr int suspended = 2;

  struct State {
    std::atomic<int> phase{started};
    std::exception_ptr error;
    std::coroutine_handle<> handle;
  };

  const Callable &callable_;
  const InvocationContext &context_;
  std::shared_ptr<State> state_;
};

} // namespace

bool isSuspending(const QUIB_FB_Operation &operation, uint32_t programIndex, const ExecutionInfo &info) {
  const auto *call = operation.op_as_call();
  if (call == nullptr)
    return false;
  const Zulk::Program &program = info.program(programIndex);
  const QUIB_FB::QUIB_FB_Symbol &symbol = program.symbol(call->symbol());
  const Zulk::AttributeRef attributes = program.attribute(symbol.attributes());
  const auto *dictionary = attributes.as<QUIB_FB::QUIB_FB_DictionaryAttr>();
  if (dictionary == nullptr)
    throw ProgramFileError::malformed("Symbol " + std::to_string(call->symbol()) +
                                      ": its attributes are not a dictionary.");
  const auto *entries = dictionary->entries();
  if (entries == nullptr)
    return false;
  for (const QUIB_FB::QUIB_FB_DictionaryEntry *entry : *entries)
    if (entry != nullptr && entry->name() != nullptr && entry->name()->string_view() == maySuspendAttributeName)
      return true;
  return false;
}

Task<void> suspendingCall(const QUIB_FB_Operation &operation, FrameStack &frames, RegisterBank &registers,
                          const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info) {
  Frame &frame = frames.top();
  const auto *call = operation.op_as_call();
  if (call == nullptr)
    throw ProgramFileError::malformed("Invalid program: a suspending operation must be a call.");
  const uint32_t symbolIndex = call->symbol();

  Location location = debuggerState() == DebuggerState::active
                          ? info.operationLocation(frame.programIndex, operation)
                          : Location::unknown();
  const CallTable::Entry &entry = callTable->entryReference(frame.programIndex, symbolIndex);
  const Callable *callable = std::get_if<Callable>(&entry);
  if (callable == nullptr || callable->kind() != CallableKind::suspendingInferValue) {
    const std::string what = callable == nullptr ? std::string("is not a kernel")
                                                 : "is a kernel of kind " + std::string(name(callable->kind()));
    throw ProgramFileError::malformed("Invalid program: symbol " + std::to_string(symbolIndex) +
                                      " is marked as suspending but " + what + ".");
  }

  const InvocationContext context = makeInvocationContext(operation, frame.programIndex, symbolIndex, registers,
                                                          *callTable, info, std::move(location));
  std::optional<TarselCommon::Profiler::OpenInterval> interval = beginKernelInterval(context);
  std::exception_ptr failure;
  try {
    co_await SuspendingKernelAwaiter(*callable, context);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    endIntervalAfterFailure(context.profiler, std::move(interval));
    std::rethrow_exception(failure);
  }
  context.profiler.endInterval(std::move(interval));
  // The task may have resumed on another worker; the frame stack belongs to
  // this run alone, so the reference is still the top frame.
  ++frames.top().pc;
}

Task<OperandTask::Results> runFunctionAsync(int64_t resultCount, ExecutionInfo info, RegisterBank registers,
                                            std::shared_ptr<const CallTable> callTable, uint32_t programIndex,
                                            uint32_t functionIndex, int64_t inputCount) {
  FrameStack frames;
  KernelCallContexts kernelCalls;
  std::exception_ptr failure;
  try {
    if (!callTable)
      throw std::invalid_argument("A function run needs a call table.");
    frames.push(Interpreter::startFrame(info.program(programIndex), programIndex, functionIndex, 0));
    while (true) {
      Frame &top = frames.top();
      if (top.pc == top.end) {
        frames.pop();
        if (frames.isEmpty())
          break;
        continue;
      }
      const QUIB_FB_Operation &operation = Interpreter::operationAt(info, top);
      if (isSuspending(operation, top.programIndex, info))
        co_await suspendingCall(operation, frames, registers, callTable, info);
      else
        Interpreter::step(operation, frames, registers, callTable, info, kernelCalls);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    throw Interpreter::failedRunError(failure, frames, info);

  if (resultCount < 0 || inputCount < 0 || inputCount + resultCount > registers.count())
    throw ProgramFileError::malformed("Invalid program: the asynchronously called function has " +
                                      std::to_string(registers.count()) + " registers, too few for " +
                                      std::to_string(inputCount) + " inputs and " + std::to_string(resultCount) +
                                      " results.");
  OperandTask::Results results(static_cast<std::size_t>(resultCount));
  for (int64_t i = 0; i < resultCount; ++i)
    results[static_cast<std::size_t>(i)] = registers[inputCount + i];
  co_return results;
}

} // namespace TarselRuntime
