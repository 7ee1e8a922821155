#pragma once
// The memory context of a running call table. It has no fields: whether a
// call has one is all that it tells.

namespace TarselRuntime {

struct MemoryContext {
  friend constexpr bool operator==(MemoryContext, MemoryContext) noexcept { return true; }
};

} // namespace TarselRuntime
