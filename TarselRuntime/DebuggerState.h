#pragma once
// Whether the in-process debugger is active. It decides, when an executable
// is built, whether debug-info files are opened beside its program, and,
// while functions run, whether kernel calls receive their source location.
// One atomic word for the whole process; reading it takes no lock.

#include <cstdint>

namespace TarselRuntime {

enum class DebuggerState : uint8_t { inactive, active };

/// The current state; `inactive` until someone activates the debugger.
DebuggerState debuggerState() noexcept;
void setDebuggerState(DebuggerState state) noexcept;

} // namespace TarselRuntime
