#include "TarselRuntime/Execution/DebuggerAttachment.h"

#include <atomic>

namespace TarselRuntime {

namespace {
std::atomic<const DebuggerAttachment *> attached{nullptr};
} // namespace

void attachDebugger(const DebuggerAttachment *debugger) noexcept { attached.store(debugger, std::memory_order_release); }

const DebuggerAttachment *attachedDebugger() noexcept { return attached.load(std::memory_order_acquire); }

} // namespace TarselRuntime
