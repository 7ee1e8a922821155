#pragma once
// Kernel call invocation: how a `call` that reaches a kernel Callable runs
// it. Everything the kernel may see is gathered into one InvocationContext
// (the caller's registers, the operation's register lists as views over the
// program file, the called symbol, the profiler, the activity, the
// intermediate logger and the location), and the call is wrapped in a
// "call.<symbol>" profiling interval when the profiler wants runtime
// events. The interval is ended whether the kernel succeeds or fails.

#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/ExecutionInfo.h"
#include "TarselRuntime/Execution/Interpreter.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/InvocationContext.h"

#include "TarselCommon/Profiler.h"

#include <cstdint>
#include <optional>
#include <string>

namespace TarselRuntime {

/// The identifier a kernel receives for `operation`: its stored 32-bit
/// identifier, widened without sign.
inline uint64_t kernelZulkId(const QUIB_FB::QUIB_FB_Operation &operation) noexcept {
  return static_cast<uint64_t>(static_cast<uint32_t>(operation.opId()));
}

/// The context of a kernel call of symbol `symbolIndex` of program
/// `programIndex` made by `operation` over `registers`.
InvocationContext makeInvocationContext(const QUIB_FB::QUIB_FB_Operation &operation, uint32_t programIndex,
                                        uint32_t symbolIndex, RegisterBank &registers, const CallTable &callTable,
                                        const ExecutionInfo &info, Location location);

/// "call." followed by the symbol's stored name, or by "unknown" when the
/// symbol record has no name.
std::string kernelIntervalName(const QUIB_FB::QUIB_FB_Symbol &symbol);

/// Opens the kernel call's interval when the context's profiler wants
/// runtime events; nothing otherwise (no event built, no clock read).
std::optional<TarselCommon::Profiler::OpenInterval> beginKernelInterval(const InvocationContext &context);

/// Ends an interval after the kernel failed; an error of the listener is
/// logged, not thrown, so that the kernel's error is the one that passes up.
void endIntervalAfterFailure(const TarselCommon::Profiler &profiler,
                             std::optional<TarselCommon::Profiler::OpenInterval> interval) noexcept;

/// The invocation contexts of the kernel calls of one run, and the kernel
/// contexts they lend (RunKernelContexts). The fields that every call of
/// the run shares (profiler, logger, activity) are copied once, when the
/// first context is made; each call then sets only its own fields, and
/// Callable::invoke re-points the kernel context at the call. Copying the
/// shared fields for every call costs more than the rest of the call.
///
/// The contexts it hands out point into it, so it is neither copied nor
/// moved; one run uses it from one thread at a time.
class KernelCallContexts {
public:
  KernelCallContexts() = default;
  KernelCallContexts(const KernelCallContexts &) = delete;
  KernelCallContexts &operator=(const KernelCallContexts &) = delete;

  /// The context of this call, valid until the next call of prepare.
  const InvocationContext &prepare(const QUIB_FB::QUIB_FB_Operation &operation, uint32_t programIndex,
                                   uint32_t symbolIndex, RegisterBank &registers, const CallTable &callTable,
                                   const ExecutionInfo &info, const Location &location);

private:
  std::optional<InvocationContext> context_;
  /// Made with context_ and lent by it to every call.
  std::optional<RunKernelContexts> kernelContexts_;
  const ExecutionInfo *info_ = nullptr;
  /// The program of context_'s symbol, an index into info_'s programs.
  uint32_t programIndex_ = 0;
  /// The context of a delegate call whose logger is narrowed to its own
  /// operation; made afresh for each such call.
  std::optional<InvocationContext> delegateContext_;
};

/// Runs the kernel of a `call` synchronously. Errors of the kernel pass up
/// unchanged, after the interval (if one was opened) has been ended.
void invokeKernel(const QUIB_FB::QUIB_FB_Operation &operation, uint32_t programIndex, uint32_t symbolIndex,
                  const Callable &callable, RegisterBank &registers, const CallTable &callTable,
                  const ExecutionInfo &info, Location location);
/// The same with the contexts of the running function.
void invokeKernel(const QUIB_FB::QUIB_FB_Operation &operation, uint32_t programIndex, uint32_t symbolIndex,
                  const Callable &callable, RegisterBank &registers, const CallTable &callTable,
                  const ExecutionInfo &info, const Location &location, KernelCallContexts &contexts);

} // namespace TarselRuntime
