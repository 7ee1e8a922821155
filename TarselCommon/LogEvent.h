#pragma once
// One log event: what a producer reports to a profiler. An immutable value;
// copies share nothing.

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/CompileIdentifiers.h"
#include "TarselCommon/JSONCoding.h"
#include "TarselCommon/LogEventData.h"
#include "TarselCommon/LogEventKind.h"
#include "TarselCommon/LogEventPhase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace TarselCommon {

class LogEvent {
public:
  using Metadata = std::unordered_map<std::string, std::string>;

  /// Replacement fields for the copy-with-overrides constructor; an absent
  /// field is copied from the source event. Write them with designated
  /// initializers in this order, e.g. `{.timestamp = now, .data = ...}`.
  struct Overrides {
    std::optional<uint64_t> timestamp = std::nullopt;
    std::optional<std::string> eventId = std::nullopt;
    std::optional<LogEventPhase> phase = std::nullopt;
    std::optional<CompileIdentifiers> compileIds = std::nullopt;
    std::optional<LogEventData> data = std::nullopt;
    std::optional<ActivityIdentifier> activityId = std::nullopt;
    std::optional<Metadata> metadata = std::nullopt;
  };

  /// Note the argument order: `activityId` comes before `metadata`.
  LogEvent(uint64_t timestamp, std::string eventId, LogEventPhase phase, CompileIdentifiers compileIds,
           LogEventData data, ActivityIdentifier activityId, Metadata metadata = {});

  /// A new event equal to `fromEvent` except for the fields given in
  /// `overrides`. Pass `fromEvent` as an rvalue to move its fields instead of
  /// copying them.
  LogEvent(LogEvent fromEvent, Overrides overrides);

  /// Nanoseconds of the raw monotonic clock when the event happened.
  uint64_t timestamp() const noexcept { return timestamp_; }
  /// The event's name; the begin and end events of an interval share it.
  const std::string &eventId() const noexcept { return eventId_; }
  LogEventPhase phase() const noexcept { return phase_; }
  const CompileIdentifiers &compileIds() const noexcept { return compileIds_; }
  const LogEventData &data() const noexcept { return data_; }
  /// Free-form producer data.
  const Metadata &metadata() const noexcept { return metadata_; }
  const ActivityIdentifier &activityId() const noexcept { return activityId_; }
  /// The kind implied by the payload's case.
  LogEventKind kind() const noexcept { return data_.kind(); }

  /// Reads the object form; members "timestamp", "eventId", "phase",
  /// "compileIds", "data", "metadata" and "activityId" are required, others
  /// are ignored.
  static LogEvent fromJSON(const llvm::json::Value &value, const CodingPath &path = {});
  /// Parses JSON text (with the nesting bound of parseJSONText) and reads it.
  static LogEvent decodeJSON(std::string_view text);
  /// Compact JSON text of toJSON(*this).
  std::string encodeJSON() const;

private:
  uint64_t timestamp_;
  std::string eventId_;
  LogEventPhase phase_;
  CompileIdentifiers compileIds_;
  LogEventData data_;
  Metadata metadata_;
  ActivityIdentifier activityId_;
};

llvm::json::Value toJSON(const LogEvent &event);

} // namespace TarselCommon
