#pragma once
// Expanding packed values into a dense run by a bitmask: position p of the
// dense run takes the next value when bit p of the bitmask is set (bit p is
// bit p mod 8 of byte p / 8, least significant first) and all-zero bits
// otherwise. The values are taken in order: position p takes value i, the
// number of set bits before p.
//
// All three runs are dense. Elements are `bitWidth` bits wide: whole bytes
// (8, 16, 32 or 64 bits) or packed (1 to 7 bits, least significant bits
// first, as array storage packs them).
//
// The positions are split into fixed blocks of whole bytes: the set bits of
// every block are counted first, which gives each block the index of its
// first value, and the blocks are then written independently, on several
// threads when the run is large (ParallelFor.h). Every output byte belongs
// to one block, so the result does not depend on the number of threads.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TarselRuntime::Sparse {

/// The set bits of a bitmask of `count` positions, per block.
class BitmaskBlocks {
public:
  /// Positions per block (a multiple of 8).
  static constexpr int64_t blockPositions = int64_t{1} << 15;

  /// Counts the set bits among the first `count` bits of `bitmask` (bits
  /// past `count` in the last byte are ignored).
  BitmaskBlocks(const std::byte *bitmask, int64_t count);

  int64_t positionCount() const { return count_; }
  /// The set bits of the whole bitmask: the number of values it reads.
  int64_t setBitCount() const { return firstValue_.back(); }

  /// Writes the dense run into `output` (positionCount() elements) from
  /// `values` (at least setBitCount() elements).
  void expand(const std::byte *values, std::byte *output, int bitWidth) const;

private:
  const std::byte *bitmask_;
  int64_t count_;
  /// Per block, the index of its first value; one more entry with the total.
  std::vector<int64_t> firstValue_;
};

} // namespace TarselRuntime::Sparse
