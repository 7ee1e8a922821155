#pragma once
// One engine log event: the runtime's event shape over the engine's compile
// identifiers and payload. Events built without an activity carry the
// no-activity value.

#include "QUIB/CompileIdentifiers.h"
#include "QUIB/LogEventData.h"

#include "TarselCommon/BasicLogEvent.h"

namespace QUIB {

using TarselCommon::LogEventPhase;

class LogEvent : public TarselCommon::BasicLogEvent<CompileIdentifiers, LogEventData> {
public:
  using Base = TarselCommon::BasicLogEvent<CompileIdentifiers, LogEventData>;
  using Base::Base;
  LogEvent(Base event) : Base(std::move(event)) {}

  /// An event that belongs to no activity instance.
  LogEvent(uint64_t timestamp, std::string eventId, LogEventPhase phase, CompileIdentifiers compileIds,
           LogEventData data, Metadata metadata)
      : Base(timestamp, std::move(eventId), phase, std::move(compileIds), std::move(data),
             ActivityIdentifier::noActivity(), std::move(metadata)) {}

  uint64_t zulkId() const noexcept { return compileIds().zulkId(); }
  const std::unordered_set<uint64_t> &debugInfoIds() const noexcept { return compileIds().debugInfoIds(); }

  static LogEvent fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {}) {
    return Base::fromJSON(value, path);
  }
  static LogEvent decodeJSON(std::string_view text) { return Base::decodeJSON(text); }
};

} // namespace QUIB
