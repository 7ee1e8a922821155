#pragma once
// Helpers for the tests that check that fresh array storage never shows what
// its memory held before: leaving blocks with leftovers on the heap, so that
// an allocator that does not clear would hand them out again, and finding
// the first byte that is not zero.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace TarselRuntimeTests {

/// The byte that stands for leftovers of an earlier user.
constexpr std::byte staleByte{0xA5};

/// Takes a few heap blocks of `byteCount` bytes, fills them with staleByte
/// and gives them back, so that the heap's next blocks of that size are
/// likely to be these.
inline void leaveStaleHeapBlocks(std::size_t byteCount) {
  std::vector<void *> blocks;
  for (int i = 0; i < 4; ++i) {
    void *block = std::malloc(byteCount);
    if (!block)
      break;
    std::memset(block, static_cast<int>(staleByte), byteCount);
    // Keeps the compiler from dropping the fill of a block that is freed.
    asm volatile("" : : "r"(block) : "memory");
    blocks.push_back(block);
  }
  for (void *block : blocks)
    std::free(block);
}

/// Fills `bytes` with staleByte.
inline void makeStale(std::span<std::byte> bytes) {
  if (!bytes.empty())
    std::memset(bytes.data(), static_cast<int>(staleByte), bytes.size());
}

/// The position of the first byte that is not zero; none when all are.
inline std::optional<std::size_t> firstNonzeroByte(std::span<const std::byte> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != std::byte{0})
      return i;
  return std::nullopt;
}

} // namespace TarselRuntimeTests
