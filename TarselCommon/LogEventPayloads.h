#pragma once
// The payload cases that the log-event models of the runtime and of the
// engine share, with their text and JSON forms. Each model's LogEventData
// adds its own cases around these.

#include "TarselCommon/JSONCoding.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace TarselCommon::LogEventPayloads {

template <class T> using StringMap = std::unordered_map<std::string, T>;

/// A measured duration, in nanoseconds. Kind runtime.
struct Interval {
  uint64_t duration = 0;
  friend bool operator==(const Interval &, const Interval &) = default;
};
/// A point inside an interval. Kind runtime.
struct IntervalMarker {
  uint64_t intervalId = 0;
  friend bool operator==(const IntervalMarker &, const IntervalMarker &) = default;
};
/// Named counters. Kind runtime. The fields are named "signed" and
/// "unsigned" in the JSON form.
struct Counters {
  StringMap<int64_t> signedCounters;
  StringMap<uint64_t> unsignedCounters;
  friend bool operator==(const Counters &, const Counters &) = default;
};
/// Memory use by name, in bytes. Kind memory.
struct Memory {
  StringMap<uint64_t> memoryUsage;
  friend bool operator==(const Memory &, const Memory &) = default;
};
/// No payload; the begin and end events of intervals carry it. Kind runtime.
struct Empty {
  friend bool operator==(const Empty &, const Empty &) = default;
};
/// Activity codes by activity name. Kind info.
struct ActivityCodes {
  StringMap<uint32_t> codes;
  friend bool operator==(const ActivityCodes &, const ActivityCodes &) = default;
};

/// "[key: value, key: value, ]": keys lose every "[", "]", ":" and "," so
/// that the text stays unambiguous; every entry, the last one included, is
/// followed by ", ".
template <class Map> std::string describeMap(const Map &map) {
  std::string text = "[";
  for (const auto &[key, value] : map) {
    for (char character : key)
      if (character != '[' && character != ']' && character != ':' && character != ',')
        text += character;
    text += ": ";
    text += std::to_string(value);
    text += ", ";
  }
  text += "]";
  return text;
}

// Text forms: the case name and its fields as label-value pairs.
std::string describe(const Interval &payload);
std::string describe(const IntervalMarker &payload);
std::string describe(const Counters &payload);
std::string describe(const Memory &payload);
std::string describe(const Empty &payload);
std::string describe(const ActivityCodes &payload);

// The inner objects of the one-member JSON form.
llvm::json::Object fields(const Interval &payload);
llvm::json::Object fields(const IntervalMarker &payload);
llvm::json::Object fields(const Counters &payload);
llvm::json::Object fields(const Memory &payload);
llvm::json::Object fields(const Empty &payload);
llvm::json::Object fields(const ActivityCodes &payload);

/// Reads the inner object of case T at `casePath`; throws DecodingError.
template <class T> T readFields(const llvm::json::Object &fields, const CodingPath &casePath);

} // namespace TarselCommon::LogEventPayloads
