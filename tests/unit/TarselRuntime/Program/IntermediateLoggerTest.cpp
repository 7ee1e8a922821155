#include "TarselRuntime/Program/IntermediateLogger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using TarselCommon::CompileIdentifiers;
using TarselRuntime::IntermediateLogger;
using TarselRuntime::Intermediate::Kind;
using TarselRuntime::Intermediate::Mask;
namespace Intermediate = TarselRuntime::Intermediate;

namespace {

const CompileIdentifiers masked(7, 0xFFFFFFFFFFFFFFFFull);
const CompileIdentifiers unmasked(8, 0xFFFFFFFFFFFFFFFFull);
constexpr std::uint32_t positions[] = {0, 1, 33, 64, std::numeric_limits<std::uint32_t>::max()};

IntermediateLogger::Configuration configurationWith(const Mask &mask) {
  return IntermediateLogger::Configuration({masked}, {{masked, mask}});
}

TEST(IntermediateLogger, WithoutMasksEveryPositionOfEveryKindIsWanted) {
  const IntermediateLogger::Configuration configuration({masked}, {});
  for (Kind kind : Intermediate::allKinds)
    for (std::uint32_t position : positions)
      EXPECT_TRUE(configuration.isMaskPositionEnabled(masked, position, kind));
}

TEST(IntermediateLogger, AFreshMaskWantsNothingOfItsUnitOnly) {
  const IntermediateLogger::Configuration configuration = configurationWith(Mask());
  for (Kind kind : Intermediate::allKinds) {
    for (std::uint32_t position : positions) {
      EXPECT_FALSE(configuration.isMaskPositionEnabled(masked, position, kind));
      EXPECT_TRUE(configuration.isMaskPositionEnabled(unmasked, position, kind));
    }
  }
}

TEST(IntermediateLogger, MaskedOutputPositionsAreTheOnlyOnesWanted) {
  Mask mask;
  mask.setPositions({0, 33}, Kind::output);
  const IntermediateLogger::Configuration configuration = configurationWith(mask);
  const std::pair<std::uint32_t, bool> cases[] = {{0, true}, {33, true}, {1, false}, {64, false}};
  for (const auto &[position, wanted] : cases) {
    EXPECT_EQ(configuration.isMaskPositionEnabled(masked, position, Kind::output), wanted) << position;
    EXPECT_FALSE(configuration.isMaskPositionEnabled(masked, position, Kind::input)) << position;
  }
}

TEST(IntermediateLogger, AKindWhoseEntryWasRemovedIsFullyWanted) {
  Mask mask;
  mask.setAll(Kind::input);
  const IntermediateLogger::Configuration configuration = configurationWith(mask);
  for (std::uint32_t position : positions) {
    EXPECT_TRUE(configuration.isMaskPositionEnabled(masked, position, Kind::input));
    EXPECT_FALSE(configuration.isMaskPositionEnabled(masked, position, Kind::output));
  }
}

TEST(IntermediateLogger, MaskTestIgnoresTheSwitchAndTheOperationSet) {
  // The logging code checks those itself; the mask test answers from the
  // masks alone, for a disabled logger and an unlisted unit alike.
  Mask mask;
  mask.setPositions({2}, Kind::input);
  IntermediateLogger logger(false, IntermediateLogger::Configuration({}, {{masked, mask}}), nullptr);
  EXPECT_TRUE(logger.isMaskPositionEnabled(masked, 2, Kind::input));
  EXPECT_FALSE(logger.isMaskPositionEnabled(masked, 3, Kind::input));

  logger.setEnabled(true);
  logger.setConfiguration(IntermediateLogger::Configuration({masked}, {}));
  EXPECT_TRUE(logger.isMaskPositionEnabled(masked, 3, Kind::input));
  EXPECT_TRUE(logger.logIntermediateOps().contains(masked));
}

TEST(IntermediateLogger, DefaultLoggerIsDisabledWithEmptyConfigurationAndACallableCallback) {
  const IntermediateLogger logger;
  EXPECT_FALSE(logger.isEnabled());
  EXPECT_TRUE(logger.configuration().logIntermediateOps().empty());
  EXPECT_TRUE(logger.configuration().intermediateMasks().empty());
  EXPECT_TRUE(static_cast<bool>(logger.logIntermediates()));

  // A logger given no callback gets the same callable stand-in.
  const IntermediateLogger given(true, {}, nullptr);
  EXPECT_TRUE(static_cast<bool>(given.logIntermediates()));
}

} // namespace
