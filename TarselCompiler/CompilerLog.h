#pragma once
// The compiler driver's line log: every message goes to standard error as
// "QUIB [<severity>]: <message>" followed by a line feed, with no level
// filter (callers that log at debug check compilerDebugEnabled() first).
// `BasicLog` is shared by the driver's log and the engine's older public
// copy; the tag keeps the two distinct types.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TarselCompiler {

enum class LogSeverity : int { error = 0, warning = 1, defaultLevel = 2, info = 3, debug = 4 };

/// "error", "warning", "default", "info", "debug".
std::string_view logSeverityText(LogSeverity severity) noexcept;
/// The severity whose text is exactly `text`.
std::optional<LogSeverity> logSeverityFromText(std::string_view text) noexcept;

/// Writes "QUIB [<severity>]: <message>" and then the line feed to `fd`, as
/// two writes.
void writeLogLine(int fd, LogSeverity severity, std::string_view message) noexcept;

template <class Tag> class BasicLog {
public:
  using Severity = LogSeverity;

  /// Writes text to a file descriptor (standard error unless told), each
  /// text in one write.
  class StandardErrorStream {
  public:
    explicit StandardErrorStream(int fd = 2) : fd_(fd) {}
    int fd() const noexcept { return fd_; }

  private:
    int fd_;
  };

  /// The emitter role; nothing calls it, lines are written by log().
  class Emitter {
  public:
    virtual ~Emitter() = default;
    virtual void emit(std::string_view line) = 0;
  };

  class StandardErrorLogger : public Emitter {
  public:
    void emit(std::string_view line) override { writeLogLine(2, LogSeverity::defaultLevel, line); }
  };

  explicit BasicLog(std::shared_ptr<Emitter> emitter, StandardErrorStream stream = StandardErrorStream())
      : emitter_(std::move(emitter)), stream_(stream) {}

  const std::shared_ptr<Emitter> &emitter() const noexcept { return emitter_; }

  void log(Severity severity, std::string_view message) const noexcept {
    writeLogLine(stream_.fd(), severity, message);
  }

  /// The two shared logs, created together once per process.
  static const BasicLog &compiler() { return shared().first; }
  static const BasicLog &runtime() { return shared().second; }

private:
  static const std::pair<BasicLog, BasicLog> &shared() {
    static const std::pair<BasicLog, BasicLog> logs{BasicLog(std::make_shared<StandardErrorLogger>()),
                                                    BasicLog(std::make_shared<StandardErrorLogger>())};
    return logs;
  }

  std::shared_ptr<Emitter> emitter_;
  StandardErrorStream stream_;
};

struct DriverLogTag {};
using Log = BasicLog<DriverLogTag>;

/// Whether `text` is a decimal integer (an optional sign and one or more
/// digits, nothing else) that fits 64 signed bits and is not 0.
bool holdsNonZeroInteger(const std::optional<std::string> &text) noexcept;

/// The compiler-debug switch computed from `lookup`: on when
/// QUIB_DEBUG_PRINT holds a non-zero integer, else when QUIB_DEBUG_COMPILER
/// does (read only in that case).
bool compilerDebugSwitch(const std::function<std::optional<std::string>(const char *name)> &lookup);

/// The compiler-debug switch of this process, read from the environment the
/// first time it is asked for and fixed afterwards.
bool compilerDebugEnabled();

} // namespace TarselCompiler
