#include "TarselCommon/LogEvent.h"

namespace TarselCommon {

LogEvent::LogEvent(uint64_t timestamp, std::string eventId, LogEventPhase phase, CompileIdentifiers compileIds,
                   LogEventData data, ActivityIdentifier activityId, Metadata metadata)
    : timestamp_(timestamp), eventId_(std::move(eventId)), phase_(phase), compileIds_(compileIds),
      data_(std::move(data)), metadata_(std::move(metadata)), activityId_(activityId) {}

LogEvent::LogEvent(LogEvent fromEvent, Overrides overrides) : LogEvent(std::move(fromEvent)) {
  if (overrides.timestamp)
    timestamp_ = *overrides.timestamp;
  if (overrides.eventId)
    eventId_ = std::move(*overrides.eventId);
  if (overrides.phase)
    phase_ = *overrides.phase;
  if (overrides.compileIds)
    compileIds_ = *overrides.compileIds;
  if (overrides.data)
    data_ = std::move(*overrides.data);
  if (overrides.activityId)
    activityId_ = *overrides.activityId;
  if (overrides.metadata)
    metadata_ = std::move(*overrides.metadata);
}

LogEvent LogEvent::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  const llvm::json::Object &object = readObject(value, path);
  auto member = [&](std::string_view key) -> const llvm::json::Value & { return readMember(object, key, path); };

  uint64_t timestamp = readUInt64(member("timestamp"), path.appending("timestamp"));
  std::string eventId = readString(member("eventId"), path.appending("eventId"));
  LogEventPhase phase = logEventPhaseFromJSON(member("phase"), path.appending("phase"));
  CompileIdentifiers compileIds = CompileIdentifiers::fromJSON(member("compileIds"), path.appending("compileIds"));
  LogEventData data = LogEventData::fromJSON(member("data"), path.appending("data"));
  Metadata metadata = readStringMap(member("metadata"), path.appending("metadata"), readString);
  ActivityIdentifier activityId = ActivityIdentifier::fromJSON(member("activityId"), path.appending("activityId"));
  return LogEvent(timestamp, std::move(eventId), phase, compileIds, std::move(data), activityId,
                  std::move(metadata));
}

LogEvent LogEvent::decodeJSON(std::string_view text) { return fromJSON(parseJSONText(text)); }

std::string LogEvent::encodeJSON() const { return formatJSON(toJSON(*this)); }

llvm::json::Value toJSON(const LogEvent &event) {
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
