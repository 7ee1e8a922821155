#include "TarselRuntime/Kernels/Sparse/BitmaskExpansion.h"

#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace TarselRuntime::Sparse {

namespace {

constexpr int64_t blockPositions = BitmaskBlocks::blockPositions;

/// The bits of the mask byte that holds positions [p, p + 8), those at or
/// past `end` cleared.
unsigned maskByte(const uint8_t *mask, int64_t p, int64_t end) {
  unsigned bits = mask[p / 8];
  if (end - p < 8)
    bits &= (1u << (end - p)) - 1u;
  return bits;
}

/// The set bits among positions [begin, end); `begin` is a multiple of 8.
int64_t countSetBits(const uint8_t *mask, int64_t begin, int64_t end) {
  int64_t count = 0;
  int64_t p = begin;
  for (; p + 64 <= end; p += 64) {
    uint64_t word;
    std::memcpy(&word, mask + p / 8, sizeof word);
    count += std::popcount(word);
  }
  for (; p < end; p += 8)
    count += std::popcount(maskByte(mask, p, end));
  return count;
}

/// One block of whole-byte elements of `Bytes` bytes.
template <std::size_t Bytes>
void expandWholeBytes(const uint8_t *mask, const std::byte *values, std::byte *output, int64_t begin, int64_t end,
                      int64_t value) {
  for (int64_t p = begin; p < end; p += 8) {
    const int64_t n = std::min<int64_t>(8, end - p);
    const unsigned bits = maskByte(mask, p, end);
    std::byte *out = output + p * int64_t(Bytes);
    if (bits == 0) {
      std::memset(out, 0, std::size_t(n) * Bytes);
    } else if (bits == 0xFF) {
      std::memcpy(out, values + value * int64_t(Bytes), 8 * Bytes);
      value += 8;
    } else {
      for (int64_t k = 0; k < n; ++k, out += Bytes) {
        if ((bits >> k) & 1u)
          std::memcpy(out, values + value++ * int64_t(Bytes), Bytes);
        else
          std::memset(out, 0, Bytes);
      }
    }
  }
}

/// One block of packed elements of `bitWidth` (1 … 7) bits.
void expandPacked(const uint8_t *mask, const std::byte *values, std::byte *output, int64_t begin, int64_t end,
                  int64_t value, int bitWidth) {
  for (int64_t p = begin; p < end; ++p) {
    const bool present = (mask[p / 8] >> (p % 8)) & 1u;
    const uint8_t element = present ? detail::loadPackedElementUnchecked(values, value++, bitWidth, false) : 0;
    detail::storePackedElementUnchecked(output, p, bitWidth, element);
  }
}

} // namespace

BitmaskBlocks::BitmaskBlocks(const std::byte *bitmask, int64_t count)
    : bitmask_(bitmask), count_(count), firstValue_(std::size_t((count + blockPositions - 1) / blockPositions) + 1, 0) {
  const auto *mask = reinterpret_cast<const uint8_t *>(bitmask);
  const auto blocks = static_cast<int64_t>(firstValue_.size()) - 1;
  parallelForBytes(blocks, blockPositions / 8, [&](int64_t first, int64_t last) {
    for (int64_t b = first; b < last; ++b)
      firstValue_[std::size_t(b) + 1] =
          countSetBits(mask, b * blockPositions, std::min(count_, (b + 1) * blockPositions));
  });
  std::partial_sum(firstValue_.begin(), firstValue_.end(), firstValue_.begin());
}

void BitmaskBlocks::expand(const std::byte *values, std::byte *output, int bitWidth) const {
  const auto *mask = reinterpret_cast<const uint8_t *>(bitmask_);
  const auto blocks = static_cast<int64_t>(firstValue_.size()) - 1;
  const int64_t elementBytes = std::max(bitWidth / 8, 1);
  parallelForBytes(blocks, blockPositions * 2 * elementBytes, [&](int64_t first, int64_t last) {
    for (int64_t b = first; b < last; ++b) {
      const int64_t begin = b * blockPositions, end = std::min(count_, begin + blockPositions);
      const int64_t value = firstValue_[std::size_t(b)];
      switch (bitWidth) {
      case 8: expandWholeBytes<1>(mask, values, output, begin, end, value); break;
      case 16: expandWholeBytes<2>(mask, values, output, begin, end, value); break;
      case 32: expandWholeBytes<4>(mask, values, output, begin, end, value); break;
      case 64: expandWholeBytes<8>(mask, values, output, begin, end, value); break;
      default: expandPacked(mask, values, output, begin, end, value, bitWidth); break;
      }
    }
  });
}

} // namespace TarselRuntime::Sparse
