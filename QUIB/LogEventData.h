#pragma once
// The payload of an engine log event: the shared cases of the runtime's
// model, and a parent-child link between sets of activities. There is no
// compile-id group.

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/JSONCoding.h"
#include "TarselCommon/LogEventKind.h"
#include "TarselCommon/LogEventPayloads.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <variant>

namespace QUIB {

using TarselCommon::ActivityIdentifier;
using TarselCommon::LogEventKind;

class LogEventData {
public:
  template <class T> using StringMap = TarselCommon::LogEventPayloads::StringMap<T>;
  using ActivitySet = std::unordered_set<ActivityIdentifier>;

  using Interval = TarselCommon::LogEventPayloads::Interval;
  using IntervalMarker = TarselCommon::LogEventPayloads::IntervalMarker;
  using Counters = TarselCommon::LogEventPayloads::Counters;
  using Memory = TarselCommon::LogEventPayloads::Memory;
  using Empty = TarselCommon::LogEventPayloads::Empty;
  using ActivityCodes = TarselCommon::LogEventPayloads::ActivityCodes;
  /// Links parent activities to child activities. Kind info.
  struct ActivityParentChild {
    ActivitySet parents;
    ActivitySet children;
    friend bool operator==(const ActivityParentChild &, const ActivityParentChild &) = default;
  };

  using Storage =
      std::variant<Interval, IntervalMarker, Counters, Memory, Empty, ActivityCodes, ActivityParentChild>;
  enum class Case : uint8_t { interval, intervalMarker, counters, memory, empty, activityCodes, activityParentChild };

  template <class T>
    requires std::is_constructible_v<Storage, T &&> && (!std::is_same_v<std::remove_cvref_t<T>, LogEventData>)
  LogEventData(T &&payload) : storage_(std::forward<T>(payload)) {}

  static LogEventData empty() { return Empty{}; }
  static LogEventData activityParentChild(ActivitySet parents, ActivitySet children) {
    return ActivityParentChild{std::move(parents), std::move(children)};
  }

  const Storage &storage() const noexcept { return storage_; }
  Case dataCase() const noexcept { return static_cast<Case>(storage_.index()); }
  template <class T> const T *getIf() const noexcept { return std::get_if<T>(&storage_); }

  LogEventKind kind() const noexcept;
  static std::string_view caseName(Case dataCase) noexcept;

  /// As the runtime's text form; a parent-child link shows the first parent
  /// and the first child, and reads "empty()" when either set is empty.
  std::string description() const;

  static LogEventData fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});

private:
  Storage storage_;
};

llvm::json::Value toJSON(const LogEventData &data);

} // namespace QUIB
