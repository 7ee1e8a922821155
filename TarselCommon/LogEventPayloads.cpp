#include "TarselCommon/LogEventPayloads.h"

namespace TarselCommon::LogEventPayloads {

std::string describe(const Interval &payload) {
  return "interval(duration: " + std::to_string(payload.duration) + ")";
}
std::string describe(const IntervalMarker &payload) {
  return "intervalMarker(intervalId: " + std::to_string(payload.intervalId) + ")";
}
std::string describe(const Counters &payload) {
  return "counters(signed: " + describeMap(payload.signedCounters) +
         ", unsigned: " + describeMap(payload.unsignedCounters) + ")";
}
std::string describe(const Memory &payload) { return "memory(memoryUsage: " + describeMap(payload.memoryUsage) + ")"; }
std::string describe(const Empty &) { return "empty()"; }
std::string describe(const ActivityCodes &payload) {
  return "activityCodes(codes: " + describeMap(payload.codes) + ")";
}

llvm::json::Object fields(const Interval &payload) { return llvm::json::Object{{"duration", payload.duration}}; }
llvm::json::Object fields(const IntervalMarker &payload) {
  return llvm::json::Object{{"intervalId", payload.intervalId}};
}
llvm::json::Object fields(const Counters &payload) {
  return llvm::json::Object{{"signed", jsonStringMap(payload.signedCounters)},
                            {"unsigned", jsonStringMap(payload.unsignedCounters)}};
}
llvm::json::Object fields(const Memory &payload) {
  return llvm::json::Object{{"memoryUsage", jsonStringMap(payload.memoryUsage)}};
}
llvm::json::Object fields(const Empty &) { return llvm::json::Object{}; }
llvm::json::Object fields(const ActivityCodes &payload) {
  return llvm::json::Object{{"codes", jsonStringMap(payload.codes)}};
}

template <> Interval readFields<Interval>(const llvm::json::Object &fields, const CodingPath &casePath) {
  return {readUInt64(readMember(fields, "duration", casePath), casePath.appending("duration"))};
}
template <>
IntervalMarker readFields<IntervalMarker>(const llvm::json::Object &fields, const CodingPath &casePath) {
  return {readUInt64(readMember(fields, "intervalId", casePath), casePath.appending("intervalId"))};
}
template <> Counters readFields<Counters>(const llvm::json::Object &fields, const CodingPath &casePath) {
  Counters counters;
  counters.signedCounters =
      readStringMap(readMember(fields, "signed", casePath), casePath.appending("signed"), readInt64);
  counters.unsignedCounters =
      readStringMap(readMember(fields, "unsigned", casePath), casePath.appending("unsigned"), readUInt64);
  return counters;
}
template <> Memory readFields<Memory>(const llvm::json::Object &fields, const CodingPath &casePath) {
  return {readStringMap(readMember(fields, "memoryUsage", casePath), casePath.appending("memoryUsage"), readUInt64)};
}
template <> Empty readFields<Empty>(const llvm::json::Object &, const CodingPath &) { return {}; }
template <>
ActivityCodes readFields<ActivityCodes>(const llvm::json::Object &fields, const CodingPath &casePath) {
  return {readStringMap(readMember(fields, "codes", casePath), casePath.appending("codes"), readUInt32)};
}

} // namespace TarselCommon::LogEventPayloads
