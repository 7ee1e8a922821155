#pragma once
// Asynchronous function runs: a `call` with the asynchronous flag runs its
// callee in a task of its own on the process-wide executor. The task's run
// loop is the interpreter's, with one difference: a `call` of a symbol
// marked "exec.may_suspend" is awaited instead of stepped over, so a kernel
// that waits for data produced elsewhere suspends the task without holding
// a thread. The synchronous loops of the phases never suspend.

#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/ExecutionInfo.h"
#include "TarselRuntime/Execution/Interpreter.h"
#include "TarselRuntime/Execution/OperandTask.h"
#include "TarselRuntime/Execution/Task.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace TarselRuntime {

/// The symbol attribute that marks a kernel that may suspend.
inline constexpr std::string_view maySuspendAttributeName = "exec.may_suspend";

/// Whether `operation`, an operation of program `programIndex`, is a `call`
/// whose symbol's attribute dictionary has an entry named
/// "exec.may_suspend" (its value is not looked at). Reads the mapped symbol
/// table in place; an attribute index that names no dictionary is a
/// malformed program.
bool isSuspending(const QUIB_FB::QUIB_FB_Operation &operation, uint32_t programIndex, const ExecutionInfo &info);

/// Runs function `functionIndex` of program `programIndex` on `registers`
/// (inputs in registers 0 to inputCount-1) and returns copies of registers
/// inputCount to inputCount+resultCount-1. Suspending calls are awaited. An
/// error ends the run and is thrown as InferenceError with the location of
/// the failing operation.
Task<OperandTask::Results> runFunctionAsync(int64_t resultCount, ExecutionInfo info, RegisterBank registers,
                                            std::shared_ptr<const CallTable> callTable, uint32_t programIndex,
                                            uint32_t functionIndex, int64_t inputCount);

/// Runs the suspending `call` at the top frame: the entry must be a
/// callable of kind suspendingInferValue. Profiled like a synchronous
/// kernel call. On success the top frame advances; on error it stays on the
/// call. The references must outlive the returned task.
Task<void> suspendingCall(const QUIB_FB::QUIB_FB_Operation &operation, FrameStack &frames, RegisterBank &registers,
                          const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info);

} // namespace TarselRuntime
