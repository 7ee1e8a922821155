#pragma once
// The engine's profiling interface for reporting by name: single events and
// intervals identified by text, with metadata as text or as a map. Nothing
// in the engine reports through it; it is offered to code built against
// the engine.

#include <any>
#include <type_traits>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace QUIB {

/// The handle of an open interval. Move-only: closing consumes it.
class ActiveInterval {
public:
  ActiveInterval() = default;
  ActiveInterval(std::string eventId, std::string type, uint64_t intervalId)
      : eventId_(std::move(eventId)), type_(std::move(type)), intervalId_(intervalId) {}
  ActiveInterval(ActiveInterval &&) = default;
  ActiveInterval &operator=(ActiveInterval &&) = default;
  ActiveInterval(const ActiveInterval &) = delete;
  ActiveInterval &operator=(const ActiveInterval &) = delete;

  const std::string &eventId() const noexcept { return eventId_; }
  const std::string &type() const noexcept { return type_; }
  uint64_t intervalId() const noexcept { return intervalId_; }

private:
  std::string eventId_;
  std::string type_;
  uint64_t intervalId_ = 0;
};

class Profiler {
public:
  using MetadataMap = std::map<std::string, std::any>;

  virtual ~Profiler() = default;
  virtual bool isEnabled() const = 0;
  virtual void logEvent(const std::string &id, const std::string &type, const std::string &metadata) = 0;
  virtual ActiveInterval logEventBegin(const std::string &id, const std::string &type, const std::string &metadata) = 0;
  virtual void logEventEnd(ActiveInterval activeInterval, const std::string &metadata) = 0;
  // Defaults: do nothing, return the empty interval, discard the interval.
  // They do not fall back to the text forms.
  virtual void logEvent(const std::string &, const std::string &, const MetadataMap &) {}
  virtual ActiveInterval logEventBegin(const std::string &, const std::string &, const MetadataMap &) { return {}; }
  virtual void logEventEnd(ActiveInterval, const MetadataMap &) {}

  /// Opens an interval, runs `body`, closes the interval with
  /// `metadataEnd` and returns the body's result. When the body throws, the
  /// interval is left open and the exception passes on. Metadata is text or
  /// a MetadataMap, choosing the operations of that form.
  template <class Metadata, class Body>
  decltype(auto) measureInterval(const std::string &id, const std::string &type, const Metadata &metadataBegin,
                                 const Metadata &metadataEnd, Body &&body) {
    ActiveInterval interval = logEventBegin(id, type, metadataBegin);
    if constexpr (std::is_void_v<std::invoke_result_t<Body &>>) {
      body();
      logEventEnd(std::move(interval), metadataEnd);
    } else {
      auto result = body();
      logEventEnd(std::move(interval), metadataEnd);
      return result;
    }
  }
};

/// The profiler that is switched off: every operation does nothing.
class EmptyProfiler final : public Profiler {
public:
  using Profiler::logEvent;
  using Profiler::logEventBegin;
  using Profiler::logEventEnd;
  bool isEnabled() const override { return false; }
  void logEvent(const std::string &, const std::string &, const std::string &) override {}
  ActiveInterval logEventBegin(const std::string &, const std::string &, const std::string &) override { return {}; }
  void logEventEnd(ActiveInterval, const std::string &) override {}
};

} // namespace QUIB
