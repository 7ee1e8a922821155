// The compiler log: line format and the two environment switches.
#include "TarselCompiler/CompilerLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <unistd.h>
#include <vector>

using namespace TarselCompiler;

namespace {

std::string logged(LogSeverity severity, std::string_view message) {
  int fds[2];
  if (pipe(fds) != 0)
    return "<no pipe>";
  Log log(std::make_shared<Log::StandardErrorLogger>(), Log::StandardErrorStream(fds[1]));
  log.log(severity, message);
  close(fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  return text;
}

} // namespace

TEST(CompilerLogTest, LinesCarryTheSeverityTextAndALineFeed) {
  EXPECT_EQ(logged(LogSeverity::warning, ""), "QUIB [warning]: \n");
  EXPECT_EQ(logged(LogSeverity::defaultLevel, "m"), "QUIB [default]: m\n");
  EXPECT_EQ(logged(LogSeverity::error, "Could not free bytecode blob memory."),
            "QUIB [error]: Could not free bytecode blob memory.\n");
}

TEST(CompilerLogTest, SeverityTextsReadBack) {
  for (LogSeverity severity : {LogSeverity::error, LogSeverity::warning, LogSeverity::defaultLevel,
                               LogSeverity::info, LogSeverity::debug})
    EXPECT_EQ(logSeverityFromText(logSeverityText(severity)), severity);
  EXPECT_FALSE(logSeverityFromText("Debug"));
}

TEST(CompilerLogTest, TheSharedLogsAreTwoValuesMadeOnce) {
  EXPECT_EQ(&Log::compiler(), &Log::compiler());
  EXPECT_NE(&Log::compiler(), &Log::runtime());
}

TEST(CompilerDebugSwitchTest, OnlyNonZeroDecimalIntegersCount) {
  struct Case {
    std::optional<std::string> text;
    bool expected;
  };
  for (const Case &c : std::vector<Case>{{"1", true},
                                         {"+7", true},
                                         {"-3", true},
                                         {"9223372036854775807", true},
                                         {"0", false},
                                         {"+0", false},
                                         {" 1", false},
                                         {"1 ", false},
                                         {"1.5", false},
                                         {"+", false},
                                         {"yes", false},
                                         {"", false},
                                         {std::nullopt, false},
                                         {"12345678901234567890", false},
                                         {"9223372036854775808", false}}) {
    SCOPED_TRACE(c.text.value_or("<unset>"));
    EXPECT_EQ(holdsNonZeroInteger(c.text), c.expected);
  }
}

TEST(CompilerDebugSwitchTest, ThePrintSwitchWinsWithoutReadingTheOther) {
  std::vector<std::string> read;
  auto lookupIn = [&read](std::map<std::string, std::string> environment) {
    return [&read, environment](const char *name) -> std::optional<std::string> {
      read.push_back(name);
      auto found = environment.find(name);
      return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
  };
  EXPECT_TRUE(compilerDebugSwitch(lookupIn({{"QUIB_DEBUG_PRINT", "1"}, {"QUIB_DEBUG_COMPILER", "0"}})));
  EXPECT_EQ(read, std::vector<std::string>{"QUIB_DEBUG_PRINT"});
  read.clear();
  EXPECT_TRUE(compilerDebugSwitch(lookupIn({{"QUIB_DEBUG_PRINT", "0"}, {"QUIB_DEBUG_COMPILER", "-3"}})));
  EXPECT_EQ(read.size(), 2u);
  EXPECT_FALSE(compilerDebugSwitch(lookupIn({{"QUIB_DEBUG_COMPILER", " 1"}})));
}

// The process switch is read once per process, so each case runs in a fresh
// process.
TEST(CompilerDebugSwitchDeathTest, TheEnvironmentIsReadOnceInAProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto exitsWith = [](const char *value) {
    unsetenv("QUIB_DEBUG_PRINT");
    setenv("QUIB_DEBUG_COMPILER", value, 1);
    std::_Exit(compilerDebugEnabled() ? 3 : 4);
  };
  EXPECT_EXIT(exitsWith("+7"), testing::ExitedWithCode(3), "");
  EXPECT_EXIT(exitsWith(" 1"), testing::ExitedWithCode(4), "");
  EXPECT_EXIT(exitsWith("12345678901234567890"), testing::ExitedWithCode(4), "");
  EXPECT_EXIT(
      {
        unsetenv("QUIB_DEBUG_PRINT");
        unsetenv("QUIB_DEBUG_COMPILER");
        bool first = compilerDebugEnabled();
        setenv("QUIB_DEBUG_COMPILER", "1", 1);
        std::_Exit(!first && !compilerDebugEnabled() ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
}
