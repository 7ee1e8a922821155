#include "TarselCompiler/CompilerLog.h"

#include <llvm/ADT/StringRef.h>

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace TarselCompiler {

namespace {

constexpr std::array<std::string_view, 5> severityTexts = {"error", "warning", "default", "info", "debug"};

void writeAll(int fd, std::string_view text) noexcept {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
}

/// The one place the driver reads its process environment.
std::optional<std::string> environmentValue(const char *name) {
  const char *value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

std::string_view logSeverityText(LogSeverity severity) noexcept {
  return severityTexts[static_cast<size_t>(severity)];
}

std::optional<LogSeverity> logSeverityFromText(std::string_view text) noexcept {
  for (size_t index = 0; index < severityTexts.size(); ++index)
    if (severityTexts[index] == text)
      return static_cast<LogSeverity>(index);
  return std::nullopt;
}

void writeLogLine(int fd, LogSeverity severity, std::string_view message) noexcept {
  try {
    std::string line = "QUIB [";
    line += logSeverityText(severity);
    line += "]: ";
    line += message;
    writeAll(fd, line);
  } catch (...) {
    // Out of memory while formatting: the line is lost, the caller goes on.
  }
  writeAll(fd, "\n");
}

bool holdsNonZeroInteger(const std::optional<std::string> &text) noexcept {
  if (!text || text->empty())
    return false;
  llvm::StringRef digits(*text);
  if (digits.front() == '+' || digits.front() == '-')
    digits = digits.drop_front();
  if (digits.empty() || digits.find_first_not_of("0123456789") != llvm::StringRef::npos)
    return false;
  // getAsInteger takes a leading '-' itself but not a '+'.
  llvm::StringRef signedText(*text);
  if (signedText.front() == '+')
    signedText = signedText.drop_front();
  int64_t value = 0;
  if (signedText.getAsInteger(10, value))
    return false;
  return value != 0;
}

bool compilerDebugSwitch(const std::function<std::optional<std::string>(const char *name)> &lookup) {
  if (holdsNonZeroInteger(lookup("QUIB_DEBUG_PRINT")))
    return true;
  return holdsNonZeroInteger(lookup("QUIB_DEBUG_COMPILER"));
}

bool compilerDebugEnabled() {
  static const bool enabled = compilerDebugSwitch(environmentValue);
  return enabled;
}

} // namespace TarselCompiler
