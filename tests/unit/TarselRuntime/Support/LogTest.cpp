#include "TarselRuntime/Support/Log.h"
#include "TarselRuntime/Support/TarselError.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using TarselRuntime::Log;
using TarselRuntime::TarselError;

namespace {

// Captures everything written to a pipe by a logger built over it.
std::string logThroughPipe(std::string_view message, int severityCode) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  Log log(std::make_shared<Log::StandardErrorLogger>(Log::StandardErrorStream(fds[1])));
  log.write(message, static_cast<Log::Severity>(severityCode));
  ::close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
    out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  return out;
}

struct LogCase {
  int severity;
  const char *message;
  const char *expected;
};

TEST(Log, WritesOneLinePerMessageWithSeverityName) {
  const LogCase cases[] = {
      {0, "boom", "QUIB [error]: boom\n"},
      {1, "careful", "QUIB [warning]: careful\n"},
      {2, "plain", "QUIB [default]: plain\n"},
      {3, "fyi", "QUIB [info]: fyi\n"},
      {4, "trace", "QUIB [debug]: trace\n"},
      // Format directives in the message are text, not format.
      {2, "100%@ sure %s", "QUIB [default]: 100%@ sure %s\n"},
  };
  for (const LogCase &c : cases)
    EXPECT_EQ(logThroughPipe(c.message, c.severity), c.expected) << c.message;
}

TEST(TarselError, DescriptionIsMessageAndReasonIsKindText) {
  TarselError missing = TarselError::missingValue("input_ids");
  EXPECT_STREQ(missing.what(), "input_ids");
  EXPECT_EQ(missing.failureReason(), "Missing value");
  EXPECT_EQ(missing.kind(), TarselError::Kind::missingValue);
  EXPECT_EQ(TarselError::invalidValue("x").failureReason(), "Invalid value");
  EXPECT_EQ(TarselError::unsupported("x").failureReason(), "Unsupported");
  try {
    throw TarselError::invalidValue("x is not a declared input of this function.");
  } catch (const std::exception &e) {
    EXPECT_STREQ(e.what(), "x is not a declared input of this function.");
  }
}

} // namespace
