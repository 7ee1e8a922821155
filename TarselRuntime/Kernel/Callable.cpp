#include "TarselRuntime/Kernel/Callable.h"

#include "TarselRuntime/Kernel/KernelOperandLogging.h"
#include "TarselRuntime/Kernel/OperandList.h"

#include "schemas/TypeNameHash.h"

#include <atomic>
#include <optional>
#include <string>
#include <type_traits>

namespace TarselRuntime {

std::string_view name(CallableKind kind) noexcept {
  static constexpr std::array<std::string_view, callableKindCount> names = {
      "inferValue",           "inferType",
      "suspendingInferValue", "initialize",
      "reshape",              "prepare",
      "encode",               "deprecatedInferValue",
      "deprecatedInferType",  "deprecatedEncodingInferValue",
      "ownedInferValue",      "ownedInferType",
      "ownedPrepare",         "ownedInitialize",
      "ownedEncodingInferValue",
  };
  const auto index = static_cast<std::size_t>(kind);
  return index < names.size() ? names[index] : std::string_view("unknown");
}

namespace {

using Kind = CallableKind;
template <Kind K> using Case = detail::CallableCase<K>;

constexpr uint64_t computeStreamTypeId = TarselSchemas::typeNameHash("ComputeStream");
constexpr uint64_t kernelStateTypeId = TarselSchemas::typeNameHash("Context");

/// Whether the symbol declares a kernel state as its first operand (after a
/// leading compute stream): a type named "Context".
bool expectsKernelState(const KernelSymbol &symbol) {
  const std::size_t count = symbol.inputTypeCount();
  std::size_t position = 0;
  if (count > 0 && symbol.program()->type(symbol.inputTypeIndex(0)).nameHash() == computeStreamTypeId)
    position = 1;
  return position < count &&
         symbol.program()->type(symbol.inputTypeIndex(position)).nameHash() == kernelStateTypeId;
}

/// Takes the kernel state off the front of `inputs` when the symbol
/// declares one and the register holds a custom object; null otherwise.
inline KernelState popKernelState(const InvocationContext &context, OperandList &inputs) {
  // Only a custom object in the first input can be a state, so the symbol's
  // declaration (several reads of the program file) is looked at only then.
  if (!inputs.isEmpty()) {
    const Operand *first = inputs.operand(0);
    if (first == nullptr || first->kind() != Operand::Kind::custom)
      return nullptr;
  }
  return inputs.popState(expectsKernelState(context.symbol)).value_or(nullptr);
}

/// Takes the compute stream off the front of `inputs`; refuses a call whose
/// first input is none.
ComputeStreamReference popComputeStream(const InvocationContext &context, OperandList &inputs) {
  if (inputs.isEmpty())
    context.symbol.failCall("An encoding kernel needs a compute stream as its first input, but the call has no "
                            "inputs.");
  const Register &first = inputs[0];
  ComputeStreamReference stream = inputs.popComputeStream();
  if (!stream)
    context.symbol.failCall("An encoding kernel needs a compute stream as its first input, but input 0 holds " +
                            detail::registerContentDescription(first) + ".");
  return stream;
}

/// The output list of a state-bearing call, which must have exactly one
/// output, in the register bank.
MutableOperandList stateOutput(const InvocationContext &context, std::string_view phase) {
  MutableOperandList outputs = context.outputs();
  if (outputs.count() != 1)
    context.symbol.failCall("The " + std::string(phase) + " call must have exactly one output, for the kernel "
                            "state, but has " + std::to_string(outputs.count()) + ".");
  (void)outputs.registerNumber(0);
  return outputs;
}

/// The state object in the single output register.
KernelState takeState(const InvocationContext &context, const MutableOperandList &outputs,
                      std::string_view phase) {
  KernelState state = outputs.state().value_or(nullptr);
  if (!state)
    context.symbol.failCall("Can't invoke " + std::string(phase) + " when state is not initialized.");
  return state;
}

void storeState(const MutableOperandList &outputs, KernelState state) {
  outputs.store(0, Operand::custom(std::move(state)));
}

/// The context a kernel borrows for one call: the run's context of the
/// kernel's interface, re-pointed at the call, when the invocation has run
/// contexts; otherwise one built for the call. A run's context gives up the
/// kernel state when the call ends (also by an error), so that it does not
/// keep the state alive until the next call.
template <class Context> class BorrowedContext {
  static_assert(std::is_same_v<Context, Kernel::ExecutionContext> || std::is_same_v<Context, ExecutionContext>);

public:
  BorrowedContext(const InvocationContext &call, KernelState state) {
    if (call.runContexts == nullptr) {
      if constexpr (std::is_same_v<Context, Kernel::ExecutionContext>)
        own_.emplace(call.kernelExecutionContext(std::move(state)));
      else
        own_.emplace(call.executionContext(std::move(state)));
      return;
    }
    if constexpr (std::is_same_v<Context, Kernel::ExecutionContext>)
      run_ = &call.runContexts->kernel;
    else
      run_ = &call.runContexts->registerInterface;
    run_->setCall(call.symbol, call.zulkId, call.location);
    run_->setMemory(call.memoryContext);
    run_->setKernelState(std::move(state));
  }
  ~BorrowedContext() {
    if (run_ != nullptr)
      run_->setKernelState(nullptr);
  }
  BorrowedContext(const BorrowedContext &) = delete;
  BorrowedContext &operator=(const BorrowedContext &) = delete;

  const Context &get() const noexcept { return run_ != nullptr ? *run_ : *own_; }

private:
  Context *run_ = nullptr;
  std::optional<Context> own_;
};

using KernelContext = BorrowedContext<Kernel::ExecutionContext>;
using RegisterContext = BorrowedContext<ExecutionContext>;

// The logger's switch is tested here, inline, so that a call without
// logging costs no function call.
void logInputs(const InvocationContext &context) {
  if (context.intermediateLogger.isEnabled())
    logKernelOperands(context.intermediateLogger, context.registers, context.inputIndices, context.zulkId,
                      Intermediate::Kind::input);
}
void logOutputs(const InvocationContext &context) {
  if (context.intermediateLogger.isEnabled())
    logKernelOperands(context.intermediateLogger, context.registers, context.outputIndices, context.zulkId,
                      Intermediate::Kind::output);
}

// One function per kind.

void run(const Case<Kind::inferValue> &c, const InvocationContext &context) {
  logInputs(context);
  OperandList inputs = context.inputs();
  const KernelContext kernelContext(context, popKernelState(context, inputs));
  (*c.closure)(Kernel::Inputs(inputs), Kernel::Outputs(context.outputs()), kernelContext.get());
  logOutputs(context);
}

void run(const Case<Kind::inferType> &c, const InvocationContext &context) {
  const KernelContext kernelContext(context, nullptr);
  (*c.closure)(Kernel::InputTypes(context.inputs()),
               Kernel::OutputTypes(context.outputs(), context.kernelDescriptor()), kernelContext.get());
}

void run(const Case<Kind::suspendingInferValue> &, const InvocationContext &context) {
  context.symbol.failCall("A suspending kernel must be invoked asynchronously.");
}

void run(const Case<Kind::initialize> &c, const InvocationContext &context) {
  const MutableOperandList outputs = stateOutput(context, "initialize");
  const RegisterContext registerContext(context, nullptr);
  KernelState state = (*c.closure)(BoundOperands(context.inputs()), registerContext.get());
  storeState(outputs, std::move(state));
}

void run(const Case<Kind::reshape> &c, const InvocationContext &context) {
  const MutableOperandList outputs = stateOutput(context, "reshape");
  KernelState state = takeState(context, outputs, "reshape");
  const RegisterContext registerContext(context, nullptr);
  (*c.closure)(OperandTypes(context.inputs()), registerContext.get(), state);
  storeState(outputs, std::move(state));
}

void run(const Case<Kind::prepare> &c, const InvocationContext &context) {
  const MutableOperandList outputs = stateOutput(context, "prepare");
  KernelState state = takeState(context, outputs, "prepare");
  const RegisterContext registerContext(context, nullptr);
  (*c.closure)(BoundOperands(context.inputs()), registerContext.get(), state);
  storeState(outputs, std::move(state));
}

void run(const Case<Kind::encode> &c, const InvocationContext &context) {
  OperandList inputs = context.inputs();
  ComputeStreamReference stream = popComputeStream(context, inputs);
  const KernelContext kernelContext(context, popKernelState(context, inputs));
  (*c.closure)(stream, Kernel::Inputs(inputs), Kernel::Outputs(context.outputs()), kernelContext.get());
}

void run(const Case<Kind::deprecatedInferValue> &c, const InvocationContext &context) {
  logInputs(context);
  OperandList inputs = context.inputs();
  const RegisterContext registerContext(context, popKernelState(context, inputs));
  (*c.closure)(BoundOperands(inputs), MutableBoundOperands(context.outputs()), registerContext.get());
  logOutputs(context);
}

void run(const Case<Kind::deprecatedInferType> &c, const InvocationContext &context) {
  const RegisterContext registerContext(context, nullptr);
  (*c.closure)(OperandTypes(context.inputs()), TypeInferenceResult(context.outputs(), context.legacyDescriptor()),
               registerContext.get());
}

void run(const Case<Kind::deprecatedEncodingInferValue> &c, const InvocationContext &context) {
  OperandList inputs = context.inputs();
  ComputeStreamReference stream = popComputeStream(context, inputs);
  const RegisterContext registerContext(context, popKernelState(context, inputs));
  (*c.closure)(stream, BoundOperands(inputs), MutableBoundOperands(context.outputs()), registerContext.get());
}

/// The owned context of a call: the owned form of the register interface's
/// context, with `state`.
OwnedExecutionContext ownedContext(const InvocationContext &context, KernelState state) {
  return toOwned(RegisterContext(context, std::move(state)).get());
}

/// The owned value-inference call shared by the plain and the encoding
/// kinds: convert, call, and store the produced arrays back only when the
/// kernel returned normally.
template <class Call>
void runOwnedValueCall(const InvocationContext &context, const OperandList &inputs, KernelState state,
                       Call &&call) {
  const MutableOperandList outputs = context.outputs();
  const OwnedInputs ownedInputs(inputs.sharedNDArrays());
  OwnedOutputs ownedOutputs(outputs.sharedNDArrays());
  const OwnedExecutionContext owned = ownedContext(context, std::move(state));
  call(ownedInputs, ownedOutputs, owned);
  outputs.storeSharedNDArrays(ownedOutputs.references());
}

void run(const Case<Kind::ownedInferValue> &c, const InvocationContext &context) {
  logInputs(context);
  OperandList inputs = context.inputs();
  KernelState state = popKernelState(context, inputs);
  runOwnedValueCall(context, inputs, std::move(state),
                    [&](const OwnedInputs &in, OwnedOutputs &out, const OwnedExecutionContext &owned) {
                      (*c.closure)(in, out, owned);
                    });
  logOutputs(context);
}

void run(const Case<Kind::ownedInferType> &c, const InvocationContext &context) {
  const MutableOperandList outputs = context.outputs();
  const OwnedInputTypes inputTypes(context.inputs().tensorRequirementsList());
  OwnedOutputTypes outputTypes(outputs.count());
  (*c.closure)(inputTypes, outputTypes, ownedContext(context, nullptr));
  outputs.storeTensorRequirements(outputTypes.results());
}

void run(const Case<Kind::ownedPrepare> &c, const InvocationContext &context) {
  const MutableOperandList outputs = stateOutput(context, "prepare");
  KernelState state = takeState(context, outputs, "prepare");
  const OwnedInputs inputs(context.inputs().sharedNDArrays());
  (*c.closure)(inputs, ownedContext(context, nullptr), state);
  storeState(outputs, std::move(state));
}

void run(const Case<Kind::ownedInitialize> &c, const InvocationContext &context) {
  const MutableOperandList outputs = stateOutput(context, "initialize");
  const OwnedInputs inputs(context.inputs().sharedNDArrays());
  KernelState state = (*c.closure)(inputs, ownedContext(context, nullptr));
  storeState(outputs, std::move(state));
}

void run(const Case<Kind::ownedEncodingInferValue> &c, const InvocationContext &context) {
  OperandList inputs = context.inputs();
  ComputeStreamReference stream = popComputeStream(context, inputs);
  KernelState state = popKernelState(context, inputs);
  runOwnedValueCall(context, inputs, std::move(state),
                    [&](const OwnedInputs &in, OwnedOutputs &out, const OwnedExecutionContext &owned) {
                      (*c.closure)(stream, in, out, owned);
                    });
}

} // namespace

void Callable::invoke(const InvocationContext &context) const {
  std::visit([&](const auto &c) { run(c, context); }, storage_);
}

void Callable::invokeAsync(const InvocationContext &context, KernelCompletion completion) const {
  const auto *c = std::get_if<static_cast<std::size_t>(Kind::suspendingInferValue)>(&storage_);
  if (!c)
    context.symbol.failCall("A kernel of kind " + std::string(name(kind())) +
                            " cannot be invoked asynchronously; only a suspending kernel can.");
  if (!completion)
    throw std::invalid_argument("An asynchronous kernel call needs a completion.");

  // The completion runs once, whether the kernel reports through it or
  // throws before it could. It also owns the kernel's context, which the
  // kernel borrows for as long as it holds the completion: the work may
  // finish after this function has returned.
  struct Shared {
    std::atomic<bool> called{false};
    std::optional<Kernel::ExecutionContext> kernelContext;
  };
  auto shared = std::make_shared<Shared>();
  KernelCompletion once = [shared, completion = std::move(completion)](std::exception_ptr error) {
    if (!shared->called.exchange(true))
      completion(std::move(error));
  };
  try {
    OperandList inputs = context.inputs();
    const Kernel::ExecutionContext &kernelContext =
        shared->kernelContext.emplace(context.kernelExecutionContext(popKernelState(context, inputs)));
    (*c->closure)(Kernel::Inputs(inputs), Kernel::Outputs(context.outputs()), kernelContext, once);
  } catch (...) {
    once(std::current_exception());
  }
}

} // namespace TarselRuntime
