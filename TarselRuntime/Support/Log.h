#pragma once
// The runtime's line logger. Every message, whatever its severity, is written
// to standard error as "QUIB [<severity>]: <message>".

#include <memory>
#include <string>
#include <string_view>

namespace TarselRuntime {

class Log {
public:
  enum class Severity : int { error = 0, warning = 1, defaultLevel = 2, info = 3, debug = 4 };

  /// Receives formatted log messages.
  class Emitter {
  public:
    virtual ~Emitter() = default;
    virtual void emit(std::string_view message, Severity severity) = 0;
  };

  /// A text stream over a file descriptor, standard error by default. Each
  /// string reaches the descriptor in one write call.
  class StandardErrorStream {
  public:
    explicit StandardErrorStream(int fd = 2) : fd_(fd) {}
    void write(std::string_view text) const noexcept;

  private:
    int fd_;
  };

  /// Formats and writes every message to a StandardErrorStream.
  class StandardErrorLogger : public Emitter {
  public:
    explicit StandardErrorLogger(StandardErrorStream stream = StandardErrorStream())
        : stream_(stream) {}
    void emit(std::string_view message, Severity severity) override;

  private:
    StandardErrorStream stream_;
  };

  explicit Log(std::shared_ptr<Emitter> emitter) : emitter_(std::move(emitter)) {}

  /// The process-wide log, created on first use, writing to standard error.
  static Log &shared();

  /// Logs through the process-wide log. Never throws.
  static void emit(std::string_view message, Severity severity) noexcept {
    shared().write(message, severity);
  }
  static void emit(std::string_view message, int severityCode) noexcept;

  void write(std::string_view message, Severity severity) noexcept;

  static std::string_view severityName(Severity severity);
  /// "QUIB [<severity name>]: <message>", without the line feed.
  static std::string formatLine(std::string_view message, Severity severity);

private:
  std::shared_ptr<Emitter> emitter_;
};

} // namespace TarselRuntime
