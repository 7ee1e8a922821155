#include "TarselRuntime/Support/SpanUtils.h"
#include "TarselNumerics/Complex.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace TarselRuntime;
using TarselRuntimeTests::bytes;
using TarselRuntimeTests::refusal;

namespace {

std::string text(int i) { return "a string long enough for the heap #" + std::to_string(i); }

std::vector<std::string> texts(std::initializer_list<int> ids) {
  std::vector<std::string> out;
  for (int i : ids)
    out.push_back(text(i));
  return out;
}

// A sequence whose length is not known before it is walked.
auto unsizedTexts(int first, int last) {
  return std::views::iota(first, 1000) |
         std::views::take_while([last](int i) { return i < last; }) |
         std::views::transform(text);
}

TEST(SpanUtils, CopyBytesIntoSpanReplacesTheFrontAndKeepsTheRest) {
  std::vector<std::byte> destination = bytes({9, 9, 9, 9});
  copyBytesIntoSpan(bytes({1, 2, 3}), destination);
  EXPECT_EQ(destination, bytes({1, 2, 3, 9}));
  copyBytesIntoSpan(bytes({4, 5, 6, 7}), destination);
  EXPECT_EQ(destination, bytes({4, 5, 6, 7}));
}

TEST(SpanUtils, CopyBytesIntoSpanOfNothingSucceedsEvenWithoutStorage) {
  EXPECT_NO_THROW(copyBytesIntoSpan({}, {}));
  std::vector<std::byte> destination = bytes({3});
  copyBytesIntoSpan({}, destination);
  EXPECT_EQ(destination, bytes({3}));
}

TEST(SpanUtils, CopyBytesIntoSpanRefusesATooSmallDestinationBeforeWriting) {
  std::vector<std::byte> destination = bytes({9, 9});
  EXPECT_EQ(refusal([&] { copyBytesIntoSpan(bytes({1, 2, 3}), destination); }),
            "destination span cannot contain every byte from source.");
  EXPECT_EQ(destination, bytes({9, 9}));
  EXPECT_EQ(refusal([&] { copyBytesIntoSpan(bytes({1}), {}); }),
            "destination span cannot contain every byte from source.");
}

TEST(SpanUtils, CopyBytesIntoSpanHandlesOverlap) {
  std::vector<std::byte> buffer = bytes({1, 2, 3, 4, 5});
  std::span<std::byte> all(buffer);
  copyBytesIntoSpan(all.first(3), all.subspan(2));
  EXPECT_EQ(buffer, bytes({1, 2, 1, 2, 3}));
}

TEST(SpanUtils, CopyElementsIntoSpanWritesTheSourceCountAndLeavesTheRest) {
  std::vector<std::string> destination = texts({10, 11, 12, 13});
  const std::vector<std::string> source = texts({1, 2});
  EXPECT_EQ(copyElementsIntoSpan(source, std::span(destination)), 2u);
  EXPECT_EQ(destination, texts({1, 2, 12, 13}));
  EXPECT_EQ(source, texts({1, 2}));

  std::array<int, 3> ints{7, 7, 7};
  const int fromInts[] = {1, 2, 3};
  EXPECT_EQ(copyElementsIntoSpan(fromInts, std::span(ints)), 3u);
  EXPECT_EQ(ints, (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(copyElementsIntoSpan(std::span<const int>(), std::span<int>()), 0u);
}

TEST(SpanUtils, CopyElementsIntoSpanRefusesATooSmallSpanBeforeWriting) {
  std::vector<std::string> destination = texts({10, 11});
  EXPECT_EQ(refusal([&] { copyElementsIntoSpan(texts({1, 2, 3}), std::span(destination)); }),
            "destination span cannot contain every element from source.");
  EXPECT_EQ(destination, texts({10, 11}));
}

TEST(SpanUtils, CopyElementsIntoSpanHandlesOverlapInBothDirections) {
  struct Case {
    std::size_t from, to, count;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {0, 1, 3, texts({0, 0, 1, 2, 4})}, // destination starts inside the source
      {1, 0, 3, texts({1, 2, 3, 3, 4})},
      {0, 0, 5, texts({0, 1, 2, 3, 4})},
  };
  for (const Case &c : cases) {
    std::vector<std::string> buffer = texts({0, 1, 2, 3, 4});
    std::span<std::string> all(buffer);
    copyElementsIntoSpan(std::span<const std::string>(all.subspan(c.from, c.count)),
                         all.subspan(c.to));
    EXPECT_EQ(buffer, c.expected) << c.from << "->" << c.to;

    std::vector<int> ints{0, 1, 2, 3, 4};
    std::span<int> allInts(ints);
    copyElementsIntoSpan(allInts.subspan(c.from, c.count), allInts.subspan(c.to));
    std::vector<int> expectedInts;
    for (const std::string &s : c.expected)
      expectedInts.push_back(s.back() - '0');
    EXPECT_EQ(ints, expectedInts) << c.from << "->" << c.to;
  }
}

// The two sequence copies share their rules; each case runs through both.
template <class Copy> void checkSequenceCopies(Copy copy) {
  {
    std::vector<std::string> destination = texts({10, 11, 12});
    EXPECT_EQ(copy(texts({1, 2}), std::span(destination)), 2u);
    EXPECT_EQ(destination, texts({1, 2, 12}));
  }
  {
    std::vector<std::string> destination = texts({10, 11, 12});
    const std::list<std::string> linked{text(1), text(2), text(3)};
    EXPECT_EQ(copy(linked, std::span(destination)), 3u);
    EXPECT_EQ(destination, texts({1, 2, 3}));
  }
  {
    std::vector<std::string> destination = texts({10, 11, 12});
    EXPECT_EQ(copy(unsizedTexts(1, 4), std::span(destination)), 3u);
    EXPECT_EQ(destination, texts({1, 2, 3}));
    EXPECT_EQ(copy(unsizedTexts(5, 6), std::span(destination)), 1u);
    EXPECT_EQ(destination, texts({5, 2, 3}));
  }
  {
    // Elements converted on assignment.
    std::vector<std::int64_t> destination{0, 0};
    const std::vector<int> narrow{-1, 2};
    EXPECT_EQ(copy(narrow, std::span(destination)), 2u);
    EXPECT_EQ(destination, (std::vector<std::int64_t>{-1, 2}));
  }
}

TEST(SpanUtils, SequenceCopiesReplaceTheFrontAndReturnTheCountWritten) {
  checkSequenceCopies([](auto &&s, auto d) { return copySequenceIntoBufferView(s, d); });
  checkSequenceCopies([](auto &&s, auto d) { return copySequenceIntoBuffer(s, d); });
}

template <class Copy> void checkSequenceRefusals(Copy copy) {
  const std::string span = "destination span cannot contain every element from source.";
  const std::string view = "destination buffer view cannot contain every element from source.";
  {
    // Contiguous and sized sources are refused before anything is written.
    std::vector<std::string> destination = texts({10, 11});
    EXPECT_EQ(refusal([&] { copy(texts({1, 2, 3}), std::span(destination)); }), span);
    const std::list<std::string> linked{text(1), text(2), text(3)};
    EXPECT_EQ(refusal([&] { copy(linked, std::span(destination)); }), view);
    EXPECT_EQ(destination, texts({10, 11}));
  }
  {
    // A sequence of unknown length is refused once an element is left over.
    std::vector<std::string> destination = texts({10, 11});
    EXPECT_EQ(refusal([&] { copy(unsizedTexts(1, 4), std::span(destination)); }), view);
    std::vector<std::string> none;
    EXPECT_EQ(refusal([&] { copy(unsizedTexts(1, 2), std::span(none)); }), view);
  }
}

TEST(SpanUtils, SequenceCopiesRefuseSourcesLongerThanTheDestination) {
  checkSequenceRefusals([](auto &&s, auto d) { return copySequenceIntoBufferView(s, d); });
  checkSequenceRefusals([](auto &&s, auto d) { return copySequenceIntoBuffer(s, d); });
}

TEST(SpanUtils, MaskBitReadsLeastSignificantFirstAndIsClearPastTheLastWord) {
  struct Case {
    std::vector<std::uint32_t> words;
    std::uint64_t index;
    bool expected;
  };
  const Case cases[] = {
      {{0x80000001u}, 0, true},
      {{0x80000001u}, 1, false},
      {{0x80000001u}, 31, true},
      {{0x80000001u}, 32, false},
      {{0x7FFFFFFFu}, 31, false},
      {{0x00000000u, 0x00000002u}, 33, true},
      {{0x00000000u, 0x00000002u}, 32, false},
      {{0xFFFFFFFFu, 0xFFFFFFFFu}, 64, false},
      {{}, 0, false},
      {{0xFFFFFFFFu}, std::uint64_t(1) << 40, false},
      {{0xFFFFFFFFu}, ~std::uint64_t(0), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(maskBit(c.words, c.index), c.expected)
        << "index " << c.index << " of " << c.words.size() << " words";
}

// --- Typed spans over raw bytes ------------------------------------------------

using TarselRuntimeTests::kernelRefusal;

/// A 64-byte block aligned to 16 bytes, so offsets from its start give every
/// alignment.
struct alignas(16) AlignedBlock {
  std::byte bytes[64]{};
};

TEST(SpanUtils, TypedSpansCountWholeElementsFromTheStart) {
  AlignedBlock block;
  const std::span<__int128> wide = typedSpanFromBytes<__int128>(block.bytes, 32, 48);
  EXPECT_EQ(wide.data(), reinterpret_cast<__int128 *>(block.bytes));
  EXPECT_EQ(wide.size(), 2u);
  const std::span<const float> floats = typedSpanFromBytes<float>(static_cast<const std::byte *>(block.bytes + 4), 12, 34);
  EXPECT_EQ(reinterpret_cast<const std::byte *>(floats.data()), block.bytes + 4);
  EXPECT_EQ(floats.size(), 3u);
  // A read-only start gives read-only elements.
  static_assert(std::is_same_v<decltype(typedSpanFromBytes<float>(std::declval<const std::byte *>(), 0, 34)),
                               std::span<const float>>);
  static_assert(std::is_same_v<decltype(typedSpanFromBytes<float>(std::declval<std::byte *>(), 0, 48)),
                               std::span<float>>);
  // Nothing to view: an empty span at the start.
  const std::span<uint16_t> none = typedSpanFromBytes<uint16_t>(block.bytes + 2, 0, 48);
  EXPECT_EQ(reinterpret_cast<std::byte *>(none.data()), block.bytes + 2);
  EXPECT_TRUE(none.empty());
}

TEST(SpanUtils, TypedSpansWithoutAStartAreEmptyWhateverTheCount) {
  for (int64_t byteCount : {0, 16, 64}) {
    EXPECT_TRUE(typedSpanFromBytes<double>(static_cast<const std::byte *>(nullptr), byteCount, 34).empty());
    EXPECT_TRUE(typedSpanFromBytes<unsigned __int128>(static_cast<std::byte *>(nullptr), byteCount, 48).empty());
  }
}

TEST(SpanUtils, TypedSpansRefuseCountsThatAreNotWholeElementsFirst) {
  AlignedBlock block;
  EXPECT_EQ(refusal([&] { typedSpanFromBytes<__int128>(block.bytes, 24, 34); }),
            "byteCount must be divisible by Element stride (SpanUtils, line 34)");
  // The count is tested before the alignment.
  EXPECT_EQ(refusal([&] { typedSpanFromBytes<uint32_t>(block.bytes + 1, 6, 48); }),
            "byteCount must be divisible by Element stride (SpanUtils, line 48)");
  EXPECT_EQ(refusal([&] { typedSpanFromBytes<uint16_t>(block.bytes, -2, 48); }),
            "byteCount must be divisible by Element stride (SpanUtils, line 48)");
}

TEST(SpanUtils, TypedSpansNeedTheAlignmentOfTheirElement) {
  AlignedBlock block;
  // Complex parts set the alignment: 8 bytes for double parts, while the
  // 128-bit integers need 16.
  using ComplexDouble = TarselNumerics::Complex<double>;
  EXPECT_EQ(typedSpanFromBytes<ComplexDouble>(block.bytes + 8, 32, 34).size(), 2u);
  EXPECT_EQ(refusal([&] { typedSpanFromBytes<__int128>(block.bytes + 8, 32, 34); }),
            "Element start must be aligned to 16 bytes (SpanUtils, line 34)");
  EXPECT_EQ(typedSpanFromBytes<TarselNumerics::Complex<_Float16>>(block.bytes + 2, 8, 48).size(), 2u);
  EXPECT_EQ(refusal([&] { typedSpanFromBytes<double>(block.bytes + 4, 16, 48); }),
            "Element start must be aligned to 8 bytes (SpanUtils, line 48)");
}

TEST(SpanUtils, TypedSpansForAKernelRefuseWithAKernelError) {
  AlignedBlock block;
  EXPECT_EQ(kernelRefusal("tarsel.abs", [&] { typedSpanFromBytes<int64_t>("tarsel.abs", block.bytes, 12, 48); }),
            "byteCount must be divisible by Element stride (SpanUtils, line 48)");
  EXPECT_EQ(kernelRefusal("tarsel.abs",
                          [&] { typedSpanFromBytes<float>("tarsel.abs", static_cast<const std::byte *>(block.bytes + 2), 8, 34); }),
            "Element start must be aligned to 4 bytes (SpanUtils, line 34)");
  EXPECT_EQ(typedSpanFromBytes<float>("tarsel.abs", block.bytes, 8, 48).size(), 2u);
}

} // namespace
