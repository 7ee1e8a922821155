#pragma once
// Kernel resolution: finding the Callable that implements a program symbol,
// and adapting it to the symbol's kind.
//
// Sources, in this order: the built-in kernels (always, by op name, even
// for a symbol whose kind byte says `function`); then, for kernel and
// delegate symbols, the caller's resolver and after it the kernel library.
// A symbol of kind `encode` must run with a compute stream: a value
// inference kernel found for it is wrapped into an encoding closure (the
// encode wrapper), which runs the kernel over copies of the call's
// registers, copies the outputs back and, when the profiler wants runtime
// events, records the call as an "async_call.<symbol>" interval.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelLibrary.h"

#include <functional>
#include <optional>

namespace TarselRuntime {

/// A resolver: the callable for the context's symbol, or none. May throw.
using KernelResolver = std::function<std::optional<Callable>(const Kernel::ResolutionContext &)>;

/// Resolves the context's symbol: `builtins` first (it answers only for the
/// built-in op names), then — unless the symbol's kind byte is `function`
/// (0, also for stored values above 2) — `resolver` and, when it finds
/// nothing, `library` (the runtime's own is builtinKernelLibrary() of the
/// kernel table). The result is adapted with adaptForEncoding. Errors of the
/// resolvers pass up unchanged; the library is not asked after the resolver
/// threw.
std::optional<Callable> resolveKernel(const Kernel::ResolutionContext &context, const KernelResolver &resolver,
                                      const KernelResolver &builtins, const KernelLibrary &library = {});

/// resolveKernel with the framework's built-in kernels (BuiltinKernels.h).
std::optional<Callable> resolveKernel(const Kernel::ResolutionContext &context, const KernelResolver &resolver,
                                      const KernelLibrary &library = {});

/// A found callable as the symbol's kind needs it: unchanged unless the
/// descriptor's kind is `encode`; then encoding kinds stay, `inferValue` and
/// `deprecatedInferValue` are wrapped by the encode wrapper, and any other
/// kind throws TarselError::invalidValue "Expected to resolve an `encode`
/// kernel for <name>, but we got <callable>".
std::optional<Callable> adaptForEncoding(std::optional<Callable> callable, const Kernel::ResolutionContext &context);

/// The encode wrapper around a value-inference closure.
Callable makeEncodeWrapper(CallableClosure<CallableKind::inferValue> closure);

/// A value-inference closure that runs a register-interface kernel over the
/// same registers, with the register interface's context (kernel state
/// included).
CallableClosure<CallableKind::inferValue>
adaptDeprecatedInferValue(std::shared_ptr<const CallableClosure<CallableKind::deprecatedInferValue>> closure);

/// Logged when the encode wrapper runs under an activity that is not an
/// encoding activity; the kernel then runs without its interval.
inline constexpr const char *nonEncodingActivityMessage =
    "Attempt to retrieve async compute activity identifier from a non-encoding activity.";

} // namespace TarselRuntime
