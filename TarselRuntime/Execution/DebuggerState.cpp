#include "TarselRuntime/Execution/DebuggerState.h"

#include <atomic>

namespace TarselRuntime {

namespace {
std::atomic<DebuggerState> currentState{DebuggerState::inactive};
} // namespace

DebuggerState debuggerState() noexcept { return currentState.load(std::memory_order_acquire); }

void setDebuggerState(DebuggerState state) noexcept { currentState.store(state, std::memory_order_release); }

DebuggerState exchangeDebuggerState(DebuggerState state) noexcept {
  return currentState.exchange(state, std::memory_order_acq_rel);
}

} // namespace TarselRuntime
