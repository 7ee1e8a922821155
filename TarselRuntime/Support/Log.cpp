#include "TarselRuntime/Support/Log.h"

#include <cerrno>
#include <unistd.h>

namespace TarselRuntime {

void Log::StandardErrorStream::write(std::string_view text) const noexcept {
  const char *data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return; // Logging never fails its caller.
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

void Log::StandardErrorLogger::emit(std::string_view message, Severity severity) {
  // The line and its line feed go out in one write so that lines logged by
  // concurrent tasks never interleave.
  std::string line = formatLine(message, severity);
  line.push_back('\n');
  stream_.write(line);
}

Log &Log::shared() {
  static Log log(std::make_shared<StandardErrorLogger>());
  return log;
}

void Log::emit(std::string_view message, int severityCode) noexcept {
  Severity severity = severityCode >= 0 && severityCode <= 4 ? static_cast<Severity>(severityCode)
                                                             : Severity::defaultLevel;
  emit(message, severity);
}

void Log::write(std::string_view message, Severity severity) noexcept {
  try {
    emitter_->emit(message, severity);
  } catch (...) {
    // Logging returns nothing and never throws.
  }
}

std::string_view Log::severityName(Severity severity) {
  switch (severity) {
  case Severity::error: return "error";
  case Severity::warning: return "warning";
  case Severity::defaultLevel: return "default";
  case Severity::info: return "info";
  case Severity::debug: return "debug";
  }
  return "default";
}

std::string Log::formatLine(std::string_view message, Severity severity) {
  std::string line = "QUIB [";
  line += severityName(severity);
  line += "]: ";
  line += message;
  return line;
}

} // namespace TarselRuntime
