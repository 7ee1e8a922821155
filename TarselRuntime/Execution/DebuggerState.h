#pragma once
// Whether the in-process debugger is active. It decides, when an executable
// is built, whether debug-info files are opened beside its program and which
// intermediate logger the executable uses, and, while functions run,
// whether kernel calls receive their source location and whether wrapped
// value-inference kernels test breakpoints. One atomic word for the whole
// process; reading it takes no lock.

#include <cstdint>

namespace TarselRuntime {

/// The raw values are those the outside debugger reads from the word.
enum class DebuggerState : uint8_t { active = 0, inactive = 1 };

/// The current state; `inactive` until someone activates the debugger.
DebuggerState debuggerState() noexcept;
void setDebuggerState(DebuggerState state) noexcept;
/// Stores `state` and returns the state it replaced, in one atomic step.
DebuggerState exchangeDebuggerState(DebuggerState state) noexcept;

} // namespace TarselRuntime
