#pragma once
// Moving a block of bytes at memory speed: large blocks whose two sides do
// not overlap are copied by several threads at once (ParallelFor.h), every
// byte by exactly one of them, so the result is that of one memmove.

#include "TarselRuntime/Support/ParallelFor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace TarselRuntime {

/// Moves `count` bytes from `source` to `destination`; the two may overlap.
/// Nothing happens for a count of 0 (null pointers are allowed then).
inline void moveBytes(std::byte *destination, const std::byte *source, int64_t count) {
  if (count <= 0 || destination == source)
    return;
  const std::less<const std::byte *> before;
  const bool overlapping = before(source, destination + count) && before(destination, source + count);
  if (overlapping) {
    std::memmove(destination, source, static_cast<std::size_t>(count));
    return;
  }
  // Each index is one byte read and one byte written.
  parallelForBytes(count, 2, [&](int64_t begin, int64_t end) {
    std::memcpy(destination + begin, source + begin, static_cast<std::size_t>(end - begin));
  });
}

} // namespace TarselRuntime
