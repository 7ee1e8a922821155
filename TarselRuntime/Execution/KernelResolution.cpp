#include "TarselRuntime/Execution/KernelResolution.h"

#include "TarselRuntime/Execution/BuiltinKernels.h"
#include "TarselRuntime/Kernel/ActivityCodes.h"
#include "TarselRuntime/Kernel/BoundOperands.h"
#include "TarselRuntime/Kernel/KernelLibrary.h"
#include "TarselRuntime/Program/Location.h"
#include "TarselRuntime/Support/Log.h"
#include "TarselRuntime/Support/TarselError.h"

#include "TarselCommon/CompileIdentifiers.h"
#include "TarselCommon/LogEventPhase.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TarselRuntime {

namespace {

/// Whether the symbol's stored kind byte is `function`; bytes above 2 read
/// as `function` too.
bool hasFunctionKindByte(const Kernel::ResolutionContext &context) {
  const auto byte = static_cast<uint8_t>(context.descriptor().symbol().kind());
  return byte == 0 || byte > 2;
}

/// Copies of the registers of `operands`, in operand order, and the
/// register numbers 0, 1, ... that address them.
template <class List> struct RegisterCopies {
  std::vector<Register> registers;
  std::vector<uint32_t> numbers;

  explicit RegisterCopies(const List &operands) {
    const int64_t count = operands.count();
    if (static_cast<uint64_t>(count) > std::numeric_limits<uint32_t>::max())
      throw TarselError::invalidValue("Too many operands for an encoding kernel call.");
    registers.reserve(static_cast<std::size_t>(count));
    numbers.reserve(static_cast<std::size_t>(count));
    for (int64_t position = 0; position < count; ++position) {
      registers.push_back(operands[position]);
      numbers.push_back(static_cast<uint32_t>(position));
    }
  }
};

/// Runs `closure` on copies of the call's registers and copies the outputs
/// back, so that values the kernel stored into its output registers reach
/// the caller as well as data written into shared output arrays.
void runEncodeWrapper(const CallableClosure<CallableKind::inferValue> &closure, Kernel::Inputs inputs,
                      Kernel::Outputs outputs, const Kernel::ExecutionContext &context) {
  const RegisterCopies<OperandList> inputCopies(inputs.operands());
  RegisterCopies<MutableOperandList> outputCopies(outputs.operands());
  // The wrapped kernel sees no location; the context is copied only when it
  // has one (outside the debugger it has none).
  std::optional<Kernel::ExecutionContext> relocated;
  if (context.descriptor().location().locationCase() != Location::Case::unknown)
    relocated.emplace(context.withLocation(Location::unknown()));
  const Kernel::ExecutionContext &wrappedContext = relocated ? *relocated : context;

  const TarselCommon::Profiler &profiler = context.profiling().profiler();
  std::optional<TarselCommon::Profiler::OpenInterval> interval;
  if (profiler.wants(TarselCommon::LogEventKind::runtime)) {
    const TarselCommon::ActivityIdentifier activity = context.profiling().activityId();
    if (activity.code() != activityCode(RuntimeActivity::functionEncode)) {
      // The interval needs the instance of an encoding activity; without one
      // the kernel still runs, unrecorded.
      Log::emit(nonEncodingActivityMessage, Log::Severity::error);
    } else {
      const std::string_view storedName = context.descriptor().kernelSymbol().storedName();
      const std::string eventId = "async_call." + std::string(storedName.empty() ? "unknown" : storedName);
      interval = profiler.beginInterval(
          eventId, TarselCommon::LogEventPhase::inference, TarselCommon::CompileIdentifiers(0, 0),
          TarselCommon::ActivityIdentifier(activityCode(RuntimeActivity::asyncCompute), activity.instanceId()));
    }
  }

  try {
    closure(Kernel::Inputs(inputCopies.registers, inputCopies.numbers),
            Kernel::Outputs(outputCopies.registers, outputCopies.numbers), wrappedContext);
  } catch (...) {
    profiler.endInterval(std::move(interval));
    throw;
  }
  profiler.endInterval(std::move(interval));

  const MutableOperandList &destination = outputs.operands();
  for (std::size_t position = 0; position < outputCopies.registers.size(); ++position)
    destination[static_cast<int64_t>(position)] = std::move(outputCopies.registers[position]);
}

} // namespace

Callable makeEncodeWrapper(CallableClosure<CallableKind::inferValue> closure) {
  auto shared = std::make_shared<const CallableClosure<CallableKind::inferValue>>(std::move(closure));
  return Callable::make<CallableKind::encode>(
      [shared](const ComputeStreamReference &, Kernel::Inputs inputs, Kernel::Outputs outputs,
               const Kernel::ExecutionContext &context) { runEncodeWrapper(*shared, inputs, outputs, context); });
}

CallableClosure<CallableKind::inferValue>
adaptDeprecatedInferValue(std::shared_ptr<const CallableClosure<CallableKind::deprecatedInferValue>> closure) {
  return [closure = std::move(closure)](Kernel::Inputs inputs, Kernel::Outputs outputs,
                                        const Kernel::ExecutionContext &context) {
    ExecutionContext legacy = context.toExecutionContext();
    legacy.setKernelState(context.kernelState());
    (*closure)(BoundOperands(inputs.operands()), MutableBoundOperands(outputs.operands()), legacy);
  };
}

std::optional<Callable> adaptForEncoding(std::optional<Callable> callable, const Kernel::ResolutionContext &context) {
  if (!callable)
    return std::nullopt;
  const Kernel::Descriptor &descriptor = context.descriptor();
  if (descriptor.kind() != Kernel::Kind::encode)
    return callable;
  switch (callable->kind()) {
  case CallableKind::encode:
  case CallableKind::deprecatedEncodingInferValue:
  case CallableKind::ownedEncodingInferValue:
    return callable;
  case CallableKind::inferValue:
    return makeEncodeWrapper(*callable->closure<CallableKind::inferValue>());
  case CallableKind::deprecatedInferValue:
    return makeEncodeWrapper(adaptDeprecatedInferValue(
        std::make_shared<const CallableClosure<CallableKind::deprecatedInferValue>>(
            *callable->closure<CallableKind::deprecatedInferValue>())));
  default:
    throw TarselError::invalidValue("Expected to resolve an `encode` kernel for " + descriptor.name() +
                                    ", but we got Callable." + std::string(name(callable->kind())));
  }
}

std::optional<Callable> resolveKernel(const Kernel::ResolutionContext &context, const KernelResolver &resolver,
                                      const KernelResolver &builtins, const KernelLibrary &library) {
  if (builtins)
    if (std::optional<Callable> builtin = builtins(context))
      return adaptForEncoding(std::move(builtin), context);
  if (hasFunctionKindByte(context))
    return std::nullopt;
  std::optional<Callable> found = resolver ? resolver(context) : std::nullopt;
  if (!found)
    found = resolveLibraryKernel(context, library);
  return adaptForEncoding(std::move(found), context);
}

std::optional<Callable> resolveKernel(const Kernel::ResolutionContext &context, const KernelResolver &resolver,
                                      const KernelLibrary &library) {
  return resolveKernel(
      context, resolver,
      [](const Kernel::ResolutionContext &builtinContext) { return builtinKernel(builtinContext.descriptor()); },
      library);
}

} // namespace TarselRuntime
