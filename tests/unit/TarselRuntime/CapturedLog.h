#pragma once
// Collects what the process-wide log receives while a CapturedLog lives,
// for tests that check the log lines a call writes.
#include "TarselRuntime/Support/Log.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace TarselRuntimeTests {

class CapturedLog {
public:
  CapturedLog() : saved_(TarselRuntime::Log::shared()), emitter_(std::make_shared<Emitter>()) {
    TarselRuntime::Log::shared() = TarselRuntime::Log(emitter_);
  }
  ~CapturedLog() { TarselRuntime::Log::shared() = saved_; }
  CapturedLog(const CapturedLog &) = delete;
  CapturedLog &operator=(const CapturedLog &) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(emitter_->mutex);
    return emitter_->lines;
  }

  /// The lines logged at `severity`, in order.
  std::vector<std::string> linesAt(TarselRuntime::Log::Severity severity) const {
    std::lock_guard lock(emitter_->mutex);
    std::vector<std::string> selected;
    for (std::size_t i = 0; i < emitter_->lines.size(); ++i)
      if (emitter_->severities[i] == severity)
        selected.push_back(emitter_->lines[i]);
    return selected;
  }

private:
  struct Emitter : TarselRuntime::Log::Emitter {
    void emit(std::string_view message, TarselRuntime::Log::Severity severity) override {
      std::lock_guard lock(mutex);
      lines.push_back(TarselRuntime::Log::formatLine(message, severity));
      severities.push_back(severity);
    }
    mutable std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<TarselRuntime::Log::Severity> severities;
  };
  TarselRuntime::Log saved_;
  std::shared_ptr<Emitter> emitter_;
};

} // namespace TarselRuntimeTests
