#pragma once
// The payload of a log event: a tagged union whose case decides the event's
// kind.

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/JSONCoding.h"
#include "TarselCommon/LogEventKind.h"
#include "TarselCommon/LogEventPayloads.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace TarselCommon {

class LogEventData {
public:
  template <class T> using StringMap = LogEventPayloads::StringMap<T>;

  // The cases shared with the engine's event model.
  using Interval = LogEventPayloads::Interval;
  using IntervalMarker = LogEventPayloads::IntervalMarker;
  using Counters = LogEventPayloads::Counters;
  using Memory = LogEventPayloads::Memory;
  using Empty = LogEventPayloads::Empty;
  using ActivityCodes = LogEventPayloads::ActivityCodes;
  /// Links a child activity instance to its parent. Kind info.
  struct ActivityParentChild {
    ActivityIdentifier parent;
    ActivityIdentifier child;
    friend bool operator==(const ActivityParentChild &, const ActivityParentChild &) = default;
  };
  /// Groups compiled units. Kind info.
  struct CompileIdGroup {
    uint64_t groupId = 0;
    std::unordered_set<uint64_t> members;
    friend bool operator==(const CompileIdGroup &, const CompileIdGroup &) = default;
  };

  using Storage = std::variant<Interval, IntervalMarker, Counters, Memory, Empty, ActivityCodes,
                               ActivityParentChild, CompileIdGroup>;

  /// The cases, in the order of Storage's alternatives.
  enum class Case : uint8_t {
    interval,
    intervalMarker,
    counters,
    memory,
    empty,
    activityCodes,
    activityParentChild,
    compileIdGroup,
  };

  template <class T>
    requires std::is_constructible_v<Storage, T &&> && (!std::is_same_v<std::remove_cvref_t<T>, LogEventData>)
  LogEventData(T &&payload) : storage_(std::forward<T>(payload)) {}

  static LogEventData interval(uint64_t duration) { return Interval{duration}; }
  static LogEventData intervalMarker(uint64_t intervalId) { return IntervalMarker{intervalId}; }
  static LogEventData counters(StringMap<int64_t> signedCounters, StringMap<uint64_t> unsignedCounters) {
    return Counters{std::move(signedCounters), std::move(unsignedCounters)};
  }
  static LogEventData memory(StringMap<uint64_t> memoryUsage) { return Memory{std::move(memoryUsage)}; }
  static LogEventData empty() { return Empty{}; }
  static LogEventData activityCodes(StringMap<uint32_t> codes) { return ActivityCodes{std::move(codes)}; }
  static LogEventData activityParentChild(ActivityIdentifier parent, ActivityIdentifier child) {
    return ActivityParentChild{parent, child};
  }
  static LogEventData compileIdGroup(uint64_t groupId, std::unordered_set<uint64_t> members) {
    return CompileIdGroup{groupId, std::move(members)};
  }

  const Storage &storage() const noexcept { return storage_; }
  Case dataCase() const noexcept { return static_cast<Case>(storage_.index()); }
  /// The payload of case T, or null when the data holds another case.
  template <class T> const T *getIf() const noexcept { return std::get_if<T>(&storage_); }

  /// runtime for interval, intervalMarker, counters and empty; memory for
  /// memory; info for activityCodes, activityParentChild and compileIdGroup.
  LogEventKind kind() const noexcept { return kindOf(dataCase()); }
  static LogEventKind kindOf(Case dataCase) noexcept;

  /// The case's name, which is also its member name in the JSON form.
  static std::string_view caseName(Case dataCase) noexcept;

  /// The text users see: the case name and its fields as label-value pairs,
  /// e.g. "interval(duration: 5)" or "memory(memoryUsage: [heap: 10, ])".
  /// Map and set elements follow the containers' iteration order.
  std::string description() const;

  /// The one-member object form: {"<case>": {<fields>}}.
  static LogEventData fromJSON(const llvm::json::Value &value, const CodingPath &path = {});

private:
  Storage storage_;
};

llvm::json::Value toJSON(const LogEventData &data);

} // namespace TarselCommon
