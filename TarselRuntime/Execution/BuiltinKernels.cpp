#include "TarselRuntime/Execution/BuiltinKernels.h"

#include "TarselRuntime/Execution/Context.h"
#include "TarselRuntime/Execution/OperandTask.h"
#include "TarselRuntime/Execution/Task.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <array>
#include <utility>

namespace TarselRuntime {

BuiltinCallableError::BuiltinCallableError(Kind kind, std::string name, std::string message)
    : data_(std::make_shared<const Data>(Data{kind, name, message, name + ": " + message})) {}

namespace {

constexpr const char *asyncTensorAwaitName = "AsyncTensor.await";
constexpr const char *barrierName = "barrier";
constexpr const char *contextAllocName = "Context.alloc";
constexpr const char *futureAwaitName = "Future.await";
constexpr const char *awaitableResultName = "Task.awaitable_result";

std::string inputText(int64_t position) { return "input " + std::to_string(position); }

void requireArity(const char *name, int64_t inputs, int64_t outputs, int64_t expectedInputs,
                  int64_t expectedOutputs) {
  if (inputs != expectedInputs)
    throw BuiltinCallableError::invalidArity(name, "Expected " + std::to_string(expectedInputs) +
                                                       (expectedInputs == 1 ? " input" : " inputs"));
  if (outputs != expectedOutputs)
    throw BuiltinCallableError::invalidArity(name, "Expected " + std::to_string(expectedOutputs) +
                                                       (expectedOutputs == 1 ? " output" : " outputs"));
}

// barrier: checks that the call hands on the compute stream; the ordering it
// stands for needs no work on the CPU.
void barrier(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  requireArity(barrierName, inputs.count(), outputs.count(), 0, 1);
  const Operand *stream = outputs.operands().operand(0);
  if (!stream || stream->kind() != Operand::Kind::computeStream)
    throw BuiltinCallableError::invalidType(barrierName, "Expected the compute stream in output 0");
}

// Context.alloc: a new context with the slot types of the declared output
// type, every slot empty.
void contextAlloc(Kernel::Inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  const KernelSymbol &symbol = context.descriptor().kernelSymbol();
  if (outputs.count() < 1 || symbol.outputTypeCount() < 1)
    throw BuiltinCallableError::invalidArity(contextAllocName, "Expected 1 output");
  const OperandType type = OperandType::decode(*symbol.program(), symbol.outputTypeIndex(0));
  if (type.kind() != OperandType::Kind::context)
    throw BuiltinCallableError::invalidType(contextAllocName, "Expected a context-type output, but output 0 is of "
                                                              "type " + std::string(OperandType::kindName(type.kind())));
  auto created = std::make_shared<Context>(type);
  outputs.operands().store(0, Operand(std::move(created)));
}

// Task.awaitable_result: names one element of a task's result list.
void awaitableResult(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  if (inputs.count() != 1)
    throw BuiltinCallableError::invalidArity(awaitableResultName, "Expected 1 input");
  if (outputs.count() != 1)
    throw BuiltinCallableError::invalidArity(awaitableResultName, "Expected 1 output");
  const Operand *input = inputs.operands().operand(0);
  const auto *task = input ? input->getIf<Operand::Kind::task>() : nullptr;
  if (!task || !*task)
    throw BuiltinCallableError::invalidType(awaitableResultName, "Expected task-type input");
  const std::optional<Attribute> attribute = context.descriptor().attributes().attribute("index");
  const std::optional<int64_t> index = attribute ? attribute->integerValue() : std::nullopt;
  if (!index)
    throw BuiltinCallableError::invalidAttribute(awaitableResultName, "Expected an 'index' attribute");
  outputs.operands().store(0, Operand(TaskResult{*task, *index}));
}

/// Waits, if it has to, for the value `input` stands for and returns it.
/// Only the awaitable kinds suspend; any other value is passed on as is.
Task<Operand> awaitedValue(const char *name, Operand input, int64_t position) {
  switch (input.kind()) {
  case Operand::Kind::asyncTensor: {
    const AsyncTensorReference tensor = *input.getIf<Operand::Kind::asyncTensor>();
    co_await awaitEvent(tensor.cpuEvent());
    co_return Operand(tensor.buffer);
  }
  case Operand::Kind::taskResult: {
    const TaskResult result = *input.getIf<Operand::Kind::taskResult>();
    if (!result.task)
      throw BuiltinCallableError::invalidType(name, "Expected a task result with a task in " + inputText(position));
    co_await awaitEvent(result.task->event());
    co_return result.task->result(result.index);
  }
  case Operand::Kind::task:
    throw BuiltinCallableError::invalidType(name, "Expected a task result, not a task, in " + inputText(position));
  default:
    co_return input;
  }
}

/// The input of a position, which must not be empty.
Operand presentInput(const char *name, const Kernel::Inputs &inputs, int64_t position) {
  const Operand *operand = inputs.operands().operand(position);
  if (!operand)
    throw BuiltinCallableError::invalidType(name, "Expected a value in " + inputText(position) +
                                                      ", but its register is empty");
  return *operand;
}

Task<void> awaitFutures(Kernel::Inputs inputs, Kernel::Outputs outputs) {
  for (int64_t position = 0; position < inputs.count(); ++position) {
    // Copied before waiting: the input register may also be an output.
    Operand input = presentInput(futureAwaitName, inputs, position);
    Operand value = co_await awaitedValue(futureAwaitName, std::move(input), position);
    outputs.operands().store(position, std::move(value));
  }
}

Task<void> awaitAsyncTensor(Kernel::Inputs inputs, Kernel::Outputs outputs) {
  Operand input = presentInput(asyncTensorAwaitName, inputs, 0);
  if (input.kind() != Operand::Kind::asyncTensor && input.kind() != Operand::Kind::ndArray)
    throw BuiltinCallableError::invalidType(asyncTensorAwaitName,
                                            "Expected an async tensor or an array in input 0, but it holds " +
                                                std::string(Operand::kindName(input.kind())));
  Operand value = co_await awaitedValue(asyncTensorAwaitName, std::move(input), 0);
  outputs.operands().store(0, std::move(value));
}

/// Runs `task` on this thread up to its first wait; the kernel's completion
/// runs when it has finished.
void runWaiting(Task<void> task, KernelCompletion completion) {
  std::move(task).startInline([completion = std::move(completion)](TaskOutcome<void> outcome) {
    completion(outcome.error);
  });
}

void futureAwait(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &,
                 KernelCompletion completion) {
  if (inputs.count() != outputs.count())
    throw BuiltinCallableError::invalidArity(futureAwaitName, "Expected number of inputs (" +
                                                                  std::to_string(inputs.count()) +
                                                                  ") to match number of outputs (" +
                                                                  std::to_string(outputs.count()) + ")");
  runWaiting(awaitFutures(inputs, outputs), std::move(completion));
}

void asyncTensorAwait(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &,
                      KernelCompletion completion) {
  requireArity(asyncTensorAwaitName, inputs.count(), outputs.count(), 1, 1);
  runWaiting(awaitAsyncTensor(inputs, outputs), std::move(completion));
}

struct BuiltinEntry {
  const char *name;
  Callable callable;
};

/// In the order the names are tried.
const std::array<BuiltinEntry, 5> &builtinTable() {
  static const std::array<BuiltinEntry, 5> table{{
      {asyncTensorAwaitName, Callable::make<CallableKind::suspendingInferValue>(asyncTensorAwait)},
      {barrierName, Callable::make<CallableKind::inferValue>(barrier)},
      {contextAllocName, Callable::make<CallableKind::inferValue>(contextAlloc)},
      {futureAwaitName, Callable::make<CallableKind::suspendingInferValue>(futureAwait)},
      {awaitableResultName, Callable::make<CallableKind::inferValue>(awaitableResult)},
  }};
  return table;
}

} // namespace

std::optional<Callable> builtinKernel(std::string_view name) {
  for (const BuiltinEntry &entry : builtinTable())
    if (name == entry.name)
      return entry.callable;
  return std::nullopt;
}

std::optional<Callable> builtinKernel(const Kernel::Descriptor &descriptor) { return builtinKernel(descriptor.name()); }

} // namespace TarselRuntime
