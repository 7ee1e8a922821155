#pragma once
// One log event: what a producer reports to a profiler. An immutable value;
// copies share nothing. A template over the compile identifiers and the
// payload so that the runtime's and the engine's event models, which differ
// only in those two, share the event itself.

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/JSONCoding.h"
#include "TarselCommon/LogEventKind.h"
#include "TarselCommon/LogEventPhase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace TarselCommon {

template <class CompileIds, class Data> class BasicLogEvent {
public:
  using Metadata = std::unordered_map<std::string, std::string>;
  using CompileIdentifiersType = CompileIds;
  using DataType = Data;

  /// Replacement fields for the copy-with-overrides constructor; an absent
  /// field is copied from the source event. Write them with designated
  /// initializers in this order, e.g. `{.timestamp = now, .data = ...}`.
  struct Overrides {
    std::optional<uint64_t> timestamp = std::nullopt;
    std::optional<std::string> eventId = std::nullopt;
    std::optional<LogEventPhase> phase = std::nullopt;
    std::optional<CompileIds> compileIds = std::nullopt;
    std::optional<Data> data = std::nullopt;
    std::optional<ActivityIdentifier> activityId = std::nullopt;
    std::optional<Metadata> metadata = std::nullopt;
  };

  /// Note the argument order: `activityId` comes before `metadata`.
  BasicLogEvent(uint64_t timestamp, std::string eventId, LogEventPhase phase, CompileIds compileIds, Data data,
                ActivityIdentifier activityId, Metadata metadata = {})
      : timestamp_(timestamp), eventId_(std::move(eventId)), phase_(phase), compileIds_(std::move(compileIds)),
        data_(std::move(data)), metadata_(std::move(metadata)), activityId_(activityId) {}

  /// A new event equal to `fromEvent` except for the fields given in
  /// `overrides`. Pass `fromEvent` as an rvalue to move its fields instead of
  /// copying them.
  BasicLogEvent(BasicLogEvent fromEvent, Overrides overrides) : BasicLogEvent(std::move(fromEvent)) {
    if (overrides.timestamp)
      timestamp_ = *overrides.timestamp;
    if (overrides.eventId)
      eventId_ = std::move(*overrides.eventId);
    if (overrides.phase)
      phase_ = *overrides.phase;
    if (overrides.compileIds)
      compileIds_ = std::move(*overrides.compileIds);
    if (overrides.data)
      data_ = std::move(*overrides.data);
    if (overrides.activityId)
      activityId_ = *overrides.activityId;
    if (overrides.metadata)
      metadata_ = std::move(*overrides.metadata);
  }

  /// Nanoseconds of the raw monotonic clock when the event happened.
  uint64_t timestamp() const noexcept { return timestamp_; }
  /// The event's name; the begin and end events of an interval share it.
  const std::string &eventId() const noexcept { return eventId_; }
  LogEventPhase phase() const noexcept { return phase_; }
  const CompileIds &compileIds() const noexcept { return compileIds_; }
  const Data &data() const noexcept { return data_; }
  /// Free-form producer data.
  const Metadata &metadata() const noexcept { return metadata_; }
  const ActivityIdentifier &activityId() const noexcept { return activityId_; }
  /// The kind implied by the payload's case.
  LogEventKind kind() const noexcept { return data_.kind(); }

  /// Reads the object form; members "timestamp", "eventId", "phase",
  /// "compileIds", "data", "metadata" and "activityId" are required, others
  /// are ignored.
  static BasicLogEvent fromJSON(const llvm::json::Value &value, const CodingPath &path = {}) {
    const llvm::json::Object &object = readObject(value, path);
    auto member = [&](std::string_view key) -> const llvm::json::Value & { return readMember(object, key, path); };
    uint64_t timestamp = readUInt64(member("timestamp"), path.appending("timestamp"));
    std::string eventId = readString(member("eventId"), path.appending("eventId"));
    LogEventPhase phase = logEventPhaseFromJSON(member("phase"), path.appending("phase"));
    CompileIds compileIds = CompileIds::fromJSON(member("compileIds"), path.appending("compileIds"));
    Data data = Data::fromJSON(member("data"), path.appending("data"));
    Metadata metadata = readStringMap(member("metadata"), path.appending("metadata"), readString);
    ActivityIdentifier activityId = ActivityIdentifier::fromJSON(member("activityId"), path.appending("activityId"));
    return BasicLogEvent(timestamp, std::move(eventId), phase, std::move(compileIds), std::move(data), activityId,
                         std::move(metadata));
  }
  /// Parses JSON text (with the nesting bound of parseJSONText) and reads it.
  static BasicLogEvent decodeJSON(std::string_view text) { return fromJSON(parseJSONText(text)); }
  /// Compact JSON text of toJSON(*this).
  std::string encodeJSON() const { return formatJSON(toJSON(*this)); }

private:
  uint64_t timestamp_;
  std::string eventId_;
  LogEventPhase phase_;
  CompileIds compileIds_;
  Data data_;
  Metadata metadata_;
  ActivityIdentifier activityId_;
};

template <class CompileIds, class Data> llvm::json::Value toJSON(const BasicLogEvent<CompileIds, Data> &event) {
  return llvm::json::Object{
      {"timestamp", event.timestamp()},
      {"eventId", jsonString(event.eventId())},
      {"phase", event.phase()},
      {"compileIds", event.compileIds()},
      {"data", event.data()},
      {"metadata", jsonStringMap(event.metadata())},
      {"activityId", event.activityId()},
  };
}

} // namespace TarselCommon
