#include "TarselRuntime/Program/Intermediate.h"
#include "TarselRuntime/Support/TarselError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using TarselRuntime::TarselError;
using TarselRuntime::Intermediate::Identifier;
using TarselRuntime::Intermediate::Kind;
using TarselRuntime::Intermediate::Mask;
namespace Intermediate = TarselRuntime::Intermediate;

namespace {

constexpr std::uint32_t farPosition = 4'000'000'000u;

std::vector<std::uint32_t> wordsOf(const Mask &mask, Kind kind) {
  auto words = mask.words(kind);
  if (!words)
    return {0xDEADBEEF}; // marks "no entry"; never a real word list here
  return {words->begin(), words->end()};
}

TEST(IntermediateKind, RawValuesRoundTripAndAreCaseSensitive) {
  EXPECT_EQ(Intermediate::allKinds, (std::array<Kind, 3>{Kind::input, Kind::output, Kind::unknown}));
  const std::pair<std::string, std::optional<Kind>> cases[] = {
      {"input", Kind::input},   {"output", Kind::output}, {"unknown", Kind::unknown},
      {"Input", std::nullopt},  {"OUTPUT", std::nullopt}, {"", std::nullopt},
      {"input ", std::nullopt},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(Intermediate::kindFromRawValue(text), expected) << '"' << text << '"';
  for (Kind kind : Intermediate::allKinds)
    EXPECT_EQ(Intermediate::kindFromRawValue(Intermediate::rawValue(kind)), kind);
}

TEST(IntermediateIdentifier, NamedAndUnnamedAtOnePositionAreDifferentKeys) {
  std::unordered_set<Identifier> keys;
  for (const Identifier &distinct : {Identifier(std::nullopt, 3), Identifier("x", 3), Identifier("", 3),
                                     Identifier("x", 4)})
    EXPECT_TRUE(keys.insert(distinct).second) << distinct.name.value_or("<unnamed>") << distinct.position;
  EXPECT_FALSE(keys.insert(Identifier("x", 3)).second);
  EXPECT_FALSE(keys.insert(Identifier(std::nullopt, 3)).second);
  EXPECT_FALSE(keys.contains(Identifier(std::nullopt, 4)));
  EXPECT_NE(Identifier(std::nullopt, 3), Identifier("", 3));
  EXPECT_EQ(std::hash<Identifier>()(Identifier("x", 3)), std::hash<Identifier>()(Identifier("x", 3)));
}

TEST(IntermediateMask, FreshMaskEnablesNothing) {
  Mask mask;
  for (Kind kind : Intermediate::allKinds) {
    EXPECT_EQ(wordsOf(mask, kind), std::vector<std::uint32_t>{});
    for (std::uint32_t position : {0u, 31u, 32u, farPosition, std::numeric_limits<std::uint32_t>::max()})
      EXPECT_FALSE(mask.isPositionEnabled(position, kind)) << Intermediate::rawValue(kind) << " " << position;
  }
  EXPECT_FALSE(mask.isEmpty());
}

TEST(IntermediateMask, SetPositionsSetsExactlyTheirBits) {
  Mask mask;
  mask.setPositions({0, 33, 33}, Kind::input);
  EXPECT_EQ(wordsOf(mask, Kind::input), (std::vector<std::uint32_t>{0x00000001, 0x00000002}));
  const std::pair<std::uint32_t, bool> cases[] = {{0, true}, {33, true}, {1, false}, {32, false}, {64, false}};
  for (const auto &[position, enabled] : cases)
    EXPECT_EQ(mask.isPositionEnabled(position, Kind::input), enabled) << position;
  for (std::uint32_t position : {0u, 33u}) {
    EXPECT_FALSE(mask.isPositionEnabled(position, Kind::output));
    EXPECT_FALSE(mask.isPositionEnabled(position, Kind::unknown));
  }

  // Setting a lower position later keeps the words and the earlier bits.
  mask.setPositions({31}, Kind::input);
  EXPECT_EQ(wordsOf(mask, Kind::input), (std::vector<std::uint32_t>{0x80000001, 0x00000002}));
  mask.setPositions({}, Kind::input);
  EXPECT_EQ(wordsOf(mask, Kind::input), (std::vector<std::uint32_t>{0x80000001, 0x00000002}));
}

TEST(IntermediateMask, SetAllAndClearAllMoveBetweenTheThreeStates) {
  Mask mask;
  mask.setAll(Kind::output);
  EXPECT_EQ(mask.words(Kind::output), std::nullopt);
  EXPECT_TRUE(mask.isPositionEnabled(farPosition, Kind::output));
  EXPECT_FALSE(mask.isPositionEnabled(farPosition, Kind::input));

  mask.setPositions({5}, Kind::output); // everything is enabled already
  EXPECT_EQ(mask.words(Kind::output), std::nullopt);
  EXPECT_TRUE(mask.isPositionEnabled(6, Kind::output));

  mask.clearAll(Kind::output);
  EXPECT_EQ(wordsOf(mask, Kind::output), std::vector<std::uint32_t>{});
  EXPECT_FALSE(mask.isPositionEnabled(5, Kind::output));

  mask.setPositions({5}, Kind::output);
  EXPECT_EQ(wordsOf(mask, Kind::output), std::vector<std::uint32_t>{0x20});
  EXPECT_TRUE(mask.isPositionEnabled(5, Kind::output));
  EXPECT_FALSE(mask.isPositionEnabled(4, Kind::output));
  EXPECT_FALSE(mask.isPositionEnabled(6, Kind::output));

  // clearAll drops the set positions too.
  mask.clearAll(Kind::output);
  EXPECT_FALSE(mask.isPositionEnabled(5, Kind::output));
}

TEST(IntermediateMask, MaskWithoutEntriesEnablesEverything) {
  Mask mask;
  for (Kind kind : Intermediate::allKinds)
    mask.setAll(kind);
  EXPECT_TRUE(mask.isEmpty());
  for (Kind kind : Intermediate::allKinds)
    for (std::uint32_t position : {0u, 77u, std::numeric_limits<std::uint32_t>::max()})
      EXPECT_TRUE(mask.isPositionEnabled(position, kind));
}

TEST(IntermediateMask, HighestSettablePositionIsAccepted) {
  Mask mask;
  mask.setPositions({Mask::maxSettablePosition}, Kind::unknown);
  EXPECT_EQ(mask.words(Kind::unknown)->size(), Mask::maxSettablePosition / 32 + 1);
  EXPECT_TRUE(mask.isPositionEnabled(Mask::maxSettablePosition, Kind::unknown));
  EXPECT_FALSE(mask.isPositionEnabled(Mask::maxSettablePosition - 1, Kind::unknown));
  EXPECT_FALSE(mask.isPositionEnabled(Mask::maxSettablePosition + 1, Kind::unknown));
}

TEST(IntermediateMask, PositionsBeyondTheLimitAreRefusedWithoutChangingTheMask) {
  struct Case {
    std::vector<std::uint32_t> positions;
    std::string message;
  };
  const Case cases[] = {
      {{1048576}, "Intermediate position 1048576 is out of range: a mask holds positions up to 1048575."},
      {{2, 4294967295u},
       "Intermediate position 4294967295 is out of range: a mask holds positions up to 1048575."},
  };
  for (const Case &c : cases) {
    for (bool kindHasEntry : {true, false}) {
      Mask mask;
      mask.setPositions({1}, Kind::input);
      if (!kindHasEntry)
        mask.setAll(Kind::input);
      const Mask before = mask;
      try {
        mask.setPositions(c.positions, Kind::input);
        ADD_FAILURE() << "not refused: " << c.message;
      } catch (const TarselError &error) {
        EXPECT_EQ(error.kind(), TarselError::Kind::invalidValue);
        EXPECT_EQ(error.message(), c.message);
      }
      EXPECT_EQ(mask, before);
    }
  }
}

} // namespace
