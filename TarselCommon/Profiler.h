#pragma once
// The listener that producers report log events to: an on/off switch, a
// filter and four shared callbacks.
//
// Reporting protocol, followed by every producer:
//  1. Before building an event of kind K, check wants(K); when it is false,
//     build nothing (no clock read, no strings) and call nothing. report()
//     and beginInterval() do this check before running their builders.
//  2. A single event goes to logEvent.
//  3. An interval is a begin event and an end event with the same eventId,
//     phase, compileIds, activityId and metadata, payload empty, each with the
//     current timestamp. logEventBegin returns an id that the producer hands
//     back, unread, to logEventEnd with the end event.
//  4. Encoded events in bulk go to logEventBuffer, only while the
//     configuration allows event buffers.
//
// Copies share the callbacks; changing the switch or the configuration of
// one copy leaves other copies alone. The value itself is not synchronised,
// but the callbacks may be called from any thread, also concurrently, so a
// listener that keeps state locks it itself. Exceptions thrown by a
// callback reach the producer unchanged.

#include "TarselCommon/CompileIdentifiers.h"
#include "TarselCommon/LogEvent.h"
#include "TarselCommon/LogEventKind.h"
#include "TarselCommon/MonotonicClock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace TarselCommon {

/// Generic over the event type, so that the engine's event model has the
/// same listener over its own events.
template <class LogEvent> class BasicProfiler {
public:
  using CompileIdentifiers = typename LogEvent::CompileIdentifiersType;
  using LogEventData = typename LogEvent::DataType;
  using LogEventCallback = std::function<void(const LogEvent &event)>;
  /// Returns the interval id that the matching logEventEnd call receives.
  using LogEventBeginCallback = std::function<uint64_t(const LogEvent &event)>;
  using LogEventEndCallback = std::function<void(const LogEvent &event, uint64_t intervalId)>;
  /// Turns an event buffer into its events. Supplied by the producer that
  /// encoded the buffer; the byte layout is that producer's business.
  using EventBufferDecoder = std::function<std::vector<LogEvent>(std::span<const std::byte> buffer)>;
  /// Receives encoded events. The bytes are lent for the duration of the
  /// call; a listener that decodes later copies them and keeps the decoder.
  using LogEventBufferCallback = std::function<void(
      std::span<const std::byte> buffer, const CompileIdentifiers &compileIds, const EventBufferDecoder &decoder)>;

  /// Which events the listener wants and in which form.
  class Configuration {
  public:
    /// No kinds, event buffers not allowed.
    Configuration() = default;
    Configuration(LogEventKindSet eventKinds, bool allowEventBuffers)
        : eventKinds_(eventKinds), allowEventBuffers_(allowEventBuffers) {}

    LogEventKindSet eventKinds() const noexcept { return eventKinds_; }
    void setEventKinds(LogEventKindSet eventKinds) noexcept { eventKinds_ = eventKinds; }
    bool allowEventBuffers() const noexcept { return allowEventBuffers_; }
    void setAllowEventBuffers(bool allowEventBuffers) noexcept { allowEventBuffers_ = allowEventBuffers; }

    friend bool operator==(const Configuration &, const Configuration &) = default;

  private:
    LogEventKindSet eventKinds_;
    bool allowEventBuffers_ = false;
  };

  /// The empty profiler: disabled, default configuration, callbacks that do
  /// nothing (logEventBegin returns 0). Makes no allocation.
  BasicProfiler() : callbacks_(noOpCallbacks()) {}

  /// An empty std::function given for a callback is replaced by the empty
  /// profiler's callback, so every callback can always be called.
  BasicProfiler(bool isEnabled, Configuration configuration, LogEventCallback logEvent,
                LogEventBeginCallback logEventBegin, LogEventEndCallback logEventEnd,
                LogEventBufferCallback logEventBuffer)
      : isEnabled_(isEnabled), configuration_(configuration),
        callbacks_(std::make_shared<const Callbacks>(Callbacks{
            orNoOp(std::move(logEvent), noOpCallbacks()->logEvent),
            orNoOp(std::move(logEventBegin), noOpCallbacks()->logEventBegin),
            orNoOp(std::move(logEventEnd), noOpCallbacks()->logEventEnd),
            orNoOp(std::move(logEventBuffer), noOpCallbacks()->logEventBuffer)})) {}

  bool isEnabled() const noexcept { return isEnabled_; }
  void setEnabled(bool isEnabled) noexcept { isEnabled_ = isEnabled; }
  const Configuration &configuration() const noexcept { return configuration_; }
  void setConfiguration(Configuration configuration) noexcept { configuration_ = configuration; }
  /// The configuration's event kinds.
  LogEventKindSet eventKinds() const noexcept { return configuration_.eventKinds(); }
  /// Replaces the configuration's event kinds and keeps allowEventBuffers.
  void setEventKinds(LogEventKindSet eventKinds) noexcept { configuration_.setEventKinds(eventKinds); }

  const LogEventCallback &logEventCallback() const noexcept { return callbacks_->logEvent; }
  const LogEventBeginCallback &logEventBeginCallback() const noexcept { return callbacks_->logEventBegin; }
  const LogEventEndCallback &logEventEndCallback() const noexcept { return callbacks_->logEventEnd; }
  const LogEventBufferCallback &logEventBufferCallback() const noexcept { return callbacks_->logEventBuffer; }

  // Calling the callbacks directly. These do not filter: producers check
  // wants() or wantsEventBuffers() first, or use the reporting helpers below.
  void logEvent(const LogEvent &event) const { callbacks_->logEvent(event); }
  uint64_t logEventBegin(const LogEvent &event) const { return callbacks_->logEventBegin(event); }
  void logEventEnd(const LogEvent &event, uint64_t intervalId) const { callbacks_->logEventEnd(event, intervalId); }
  void logEventBuffer(std::span<const std::byte> buffer, const CompileIdentifiers &compileIds,
                      const EventBufferDecoder &decoder) const {
    callbacks_->logEventBuffer(buffer, compileIds, decoder);
  }

  /// Whether an event of `kind` may be built and reported: the profiler is
  /// enabled and its configuration lists the kind.
  bool wants(LogEventKind kind) const noexcept { return isEnabled_ && configuration_.eventKinds().contains(kind); }
  /// Whether encoded events may be handed to logEventBuffer.
  bool wantsEventBuffers() const noexcept { return isEnabled_ && configuration_.allowEventBuffers(); }

  /// Reports one event of `kind` built by `build(timestamp)`, where the
  /// timestamp is read only once the profiler wants the kind. An event whose
  /// payload turns out to be of an unwanted kind is dropped.
  template <class Build>
    requires std::is_invocable_r_v<LogEvent, Build &, uint64_t>
  void report(LogEventKind kind, Build &&build) const {
    if (!wants(kind))
      return;
    LogEvent event = build(monotonicRawNanoseconds());
    if (wants(event.kind()))
      logEvent(event);
  }

  /// An interval that was opened with its begin event and the id that
  /// logEventBegin returned for it.
  struct OpenInterval {
    LogEvent beginEvent;
    uint64_t intervalId;
  };

  /// Opens an interval when the profiler wants runtime events: builds the
  /// begin event (payload empty, current timestamp), calls logEventBegin and
  /// returns the interval for endInterval. Returns nothing, and builds
  /// nothing, otherwise. `makeMetadata()` runs only when the interval opens.
  template <class MakeMetadata>
    requires std::is_invocable_r_v<typename LogEvent::Metadata, MakeMetadata &>
  std::optional<OpenInterval> beginInterval(std::string_view eventId, LogEventPhase phase,
                                            CompileIdentifiers compileIds, ActivityIdentifier activityId,
                                            MakeMetadata &&makeMetadata) const {
    if (!wants(LogEventKind::runtime))
      return std::nullopt;
    LogEvent begin(monotonicRawNanoseconds(), std::string(eventId), phase, compileIds, LogEventData::empty(),
                   activityId, makeMetadata());
    uint64_t intervalId = logEventBegin(begin);
    return OpenInterval{std::move(begin), intervalId};
  }
  std::optional<OpenInterval> beginInterval(std::string_view eventId, LogEventPhase phase,
                                            CompileIdentifiers compileIds, ActivityIdentifier activityId) const {
    return beginInterval(eventId, phase, compileIds, activityId, [] { return typename LogEvent::Metadata(); });
  }

  /// Closes an interval opened by beginInterval: sends logEventEnd an event
  /// equal to the begin event but for the current timestamp, with the kept
  /// id. Does nothing for an interval that did not open. An opened interval
  /// is always closed, even if this copy was disabled meanwhile, so the
  /// listener never holds a begin without its end.
  void endInterval(std::optional<OpenInterval> interval) const {
    if (!interval)
      return;
    LogEvent end(std::move(interval->beginEvent), {.timestamp = monotonicRawNanoseconds()});
    logEventEnd(end, interval->intervalId);
  }

  /// Hands encoded events to logEventBuffer when the profiler is enabled and
  /// allows event buffers; otherwise calls nothing.
  void reportBuffer(std::span<const std::byte> buffer, const CompileIdentifiers &compileIds,
                    const EventBufferDecoder &decoder) const {
    if (wantsEventBuffers())
      logEventBuffer(buffer, compileIds, decoder);
  }

  /// The four callbacks, shared by every copy as one block, so that copying
  /// a profiler (done for every run and every kernel context made on its
  /// own) costs one reference count.
  struct Callbacks {
    LogEventCallback logEvent;
    LogEventBeginCallback logEventBegin;
    LogEventEndCallback logEventEnd;
    LogEventBufferCallback logEventBuffer;
  };

private:
  // The empty profiler's callbacks, made once and shared by every empty
  // profiler, so that turning an absent profiler into one allocates nothing.
  static const std::shared_ptr<const Callbacks> &noOpCallbacks() {
    static const std::shared_ptr<const Callbacks> callbacks = std::make_shared<const Callbacks>(Callbacks{
        [](const LogEvent &) {}, [](const LogEvent &) -> uint64_t { return 0; }, [](const LogEvent &, uint64_t) {},
        [](std::span<const std::byte>, const CompileIdentifiers &, const EventBufferDecoder &) {}});
    return callbacks;
  }

  /// The given callback, or the empty profiler's when it is empty.
  template <class Callback> static Callback orNoOp(Callback callback, const Callback &fallback) {
    return callback ? std::move(callback) : fallback;
  }

  bool isEnabled_ = false;
  Configuration configuration_;
  std::shared_ptr<const Callbacks> callbacks_;
};

using Profiler = BasicProfiler<LogEvent>;
extern template class BasicProfiler<LogEvent>;

/// The given profiler (a copy sharing its callbacks), or the empty profiler
/// when none is given, so that holders can always call what they get.
Profiler getProfiler(const std::optional<Profiler> &profiler);

} // namespace TarselCommon
