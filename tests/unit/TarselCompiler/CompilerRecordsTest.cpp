// The records that describe a compilation.
#include "TarselCompiler/Delegates.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace TarselCompiler::Compiler;

TEST(CompilationTypeTest, OnlyTheExactRawTextsMakeACase) {
  struct Case {
    const char *text;
    std::optional<CompilationType> expected;
  };
  for (const Case &c : {Case{"full", CompilationType::full}, Case{"partial", CompilationType::partial},
                        Case{"finalized", CompilationType::finalized}, Case{" full", std::nullopt},
                        Case{"Full", std::nullopt}, Case{"", std::nullopt}, Case{"full ", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(compilationTypeFromRawValue(c.text), c.expected);
  }
  EXPECT_EQ(rawValue(CompilationType::finalized), "finalized");
}

TEST(TargetDescriptionTest, TheIdentifierFollowsTheSOCUntilItIsWritten) {
  TargetDescription target("t", "s");
  EXPECT_EQ(target.targetDelegateOptions, "");
  EXPECT_EQ(target.compilation, CompilationType::full);
  EXPECT_EQ(target.targetIdentifier(), "s");
  EXPECT_EQ(target.specialization(), "s");
  target.targetSOC = "s2";
  EXPECT_EQ(target.targetIdentifier(), "s2");
  target.setSpecialization("x");
  EXPECT_EQ(target.targetIdentifier(), "x");
  EXPECT_EQ(target.specialization(), "x");
  EXPECT_EQ(target.targetSOC, "s2");
  target.targetSOC = "s3";
  EXPECT_EQ(target.targetIdentifier(), "x");
}

TEST(OptionsTest, DefaultsOfTheDriver) {
  Options options;
  EXPECT_TRUE(options.enableEncodingFunctions);
  EXPECT_FALSE(options.requireFullDelegation);
  EXPECT_FALSE(options.targetDescription);
  EXPECT_FALSE(options.inputDialectVersion);
  EXPECT_FALSE(options.profiler.isEnabled());
  EXPECT_EQ(options.profiler.logEventBegin(TarselCommon::LogEvent(
                0, "e", TarselCommon::LogEventPhase::compile, TarselCommon::CompileIdentifiers(0, 0),
                TarselCommon::LogEventData::empty(), TarselCommon::ActivityIdentifier(0, 0))),
            0u);
  EXPECT_EQ(options.debugConfiguration, DebugConfiguration{});
  CompiledBytecodeConfig config;
  EXPECT_FALSE(config.excludeNonInferenceFunctions);
  EXPECT_FALSE(config.replaceGetContextWithConstants);
}

TEST(MLIRDumpConfigurationTest, EveryMemberIsRequiredOnReading) {
  EXPECT_EQ(MLIRDumpConfiguration::decodeJSON(
                R"({"elideResources": true, "bytecode": false, "includeLocations": false, "other": 1})"),
            (MLIRDumpConfiguration{true, false, false}));
  for (const char *text : {R"({"elideResources": false, "bytecode": false})",
                           R"({"elideResources": false, "bytecode": 1, "includeLocations": true})", "[]"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(MLIRDumpConfiguration::decodeJSON(text), TarselCommon::DecodingError);
  }
}

TEST(MLIRDumpConfigurationTest, WritesTheThreeMembersAndReadsThemBack) {
  MLIRDumpConfiguration configuration{true, true, false};
  llvm::json::Value json = toJSON(configuration);
  EXPECT_EQ(json.getAsObject()->size(), 3u);
  EXPECT_EQ(MLIRDumpConfiguration::fromJSON(json), configuration);
}

TEST(DebugConfigurationTest, EqualityAndHashTakeTheDumpConfiguration) {
  DebugConfiguration a, b;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<DebugConfiguration>()(a), std::hash<DebugConfiguration>()(b));
  a.compiledModuleDumpConfiguration = MLIRDumpConfiguration{};
  b.compiledModuleDumpConfiguration = MLIRDumpConfiguration{false, true, true};
  EXPECT_NE(a, b);
  std::unordered_set<DebugConfiguration> set{a, b, DebugConfiguration{}};
  EXPECT_EQ(set.size(), 3u);
}
