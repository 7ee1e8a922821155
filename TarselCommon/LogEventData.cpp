#include "TarselCommon/LogEventData.h"

#include <array>

namespace TarselCommon {

namespace {

constexpr std::array<std::string_view, 8> caseNames = {
    "interval", "intervalMarker",      "counters",      "memory",
    "empty",    "activityCodes",       "activityParentChild", "compileIdGroup",
};
static_assert(caseNames.size() == std::variant_size_v<LogEventData::Storage>);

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

std::string describeMembers(const std::unordered_set<uint64_t> &members) {
  std::string text;
  for (uint64_t member : members) {
    if (!text.empty())
      text += '_';
    text += std::to_string(member);
  }
  return text;
}

template <class... Ts> struct Overloaded : Ts... {
  using Ts::operator()...;
};

} // namespace

LogEventKind LogEventData::kindOf(Case dataCase) noexcept {
  switch (dataCase) {
  case Case::interval:
  case Case::intervalMarker:
  case Case::counters:
  case Case::empty: return LogEventKind::runtime;
  case Case::memory: return LogEventKind::memory;
  case Case::activityCodes:
  case Case::activityParentChild:
  case Case::compileIdGroup: return LogEventKind::info;
  }
  return LogEventKind::runtime;
}

std::string_view LogEventData::caseName(Case dataCase) noexcept {
  return caseNames[static_cast<size_t>(dataCase)];
}

std::string LogEventData::description() const {
  return std::visit(
      Overloaded{
          [](const Interval &payload) {
            return "interval(duration: " + std::to_string(payload.duration) + ")";
          },
          [](const IntervalMarker &payload) {
            return "intervalMarker(intervalId: " + std::to_string(payload.intervalId) + ")";
          },
          [](const Counters &payload) {
            return "counters(signed: " + describeMap(payload.signedCounters) +
                   ", unsigned: " + describeMap(payload.unsignedCounters) + ")";
          },
          [](const Memory &payload) { return "memory(memoryUsage: " + describeMap(payload.memoryUsage) + ")"; },
          [](const Empty &) { return std::string("empty()"); },
          [](const ActivityCodes &payload) { return "activityCodes(codes: " + describeMap(payload.codes) + ")"; },
          [](const ActivityParentChild &payload) {
            return "activityParentChild(parent: " + payload.parent.description() +
                   ", child: " + payload.child.description() + ")";
          },
          [](const CompileIdGroup &payload) {
            return "compileIdGroup(groupId: " + std::to_string(payload.groupId) +
                   ", members: " + describeMembers(payload.members) + ")";
          },
      },
      storage_);
}

llvm::json::Value toJSON(const LogEventData &data) {
  llvm::json::Object fields = std::visit(
      Overloaded{
          [](const LogEventData::Interval &payload) { return llvm::json::Object{{"duration", payload.duration}}; },
          [](const LogEventData::IntervalMarker &payload) {
            return llvm::json::Object{{"intervalId", payload.intervalId}};
          },
          [](const LogEventData::Counters &payload) {
            return llvm::json::Object{{"signed", jsonStringMap(payload.signedCounters)},
                                      {"unsigned", jsonStringMap(payload.unsignedCounters)}};
          },
          [](const LogEventData::Memory &payload) {
            return llvm::json::Object{{"memoryUsage", jsonStringMap(payload.memoryUsage)}};
          },
          [](const LogEventData::Empty &) { return llvm::json::Object{}; },
          [](const LogEventData::ActivityCodes &payload) {
            return llvm::json::Object{{"codes", jsonStringMap(payload.codes)}};
          },
          [](const LogEventData::ActivityParentChild &payload) {
            return llvm::json::Object{{"parent", payload.parent}, {"child", payload.child}};
          },
          [](const LogEventData::CompileIdGroup &payload) {
            llvm::json::Array members;
            members.reserve(payload.members.size());
            for (uint64_t member : payload.members)
              members.push_back(member);
            return llvm::json::Object{{"groupId", payload.groupId}, {"members", std::move(members)}};
          },
      },
      data.storage());
  return jsonEnumerationCase(LogEventData::caseName(data.dataCase()), std::move(fields));
}

LogEventData LogEventData::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  EnumerationCase selected = readEnumerationCase(value, path, caseNames);
  const llvm::json::Object &fields = selected.fields;
  const CodingPath casePath = path.appending(selected.name);
  auto member = [&](std::string_view key) -> const llvm::json::Value & {
    return readMember(fields, key, casePath);
  };

  switch (static_cast<Case>(selected.index)) {
  case Case::interval:
    return interval(readUInt64(member("duration"), casePath.appending("duration")));
  case Case::intervalMarker:
    return intervalMarker(readUInt64(member("intervalId"), casePath.appending("intervalId")));
  case Case::counters: {
    StringMap<int64_t> signedCounters = readStringMap(member("signed"), casePath.appending("signed"), readInt64);
    StringMap<uint64_t> unsignedCounters =
        readStringMap(member("unsigned"), casePath.appending("unsigned"), readUInt64);
    return counters(std::move(signedCounters), std::move(unsignedCounters));
  }
  case Case::memory:
    return memory(readStringMap(member("memoryUsage"), casePath.appending("memoryUsage"), readUInt64));
  case Case::empty:
    return empty();
  case Case::activityCodes:
    return activityCodes(readStringMap(member("codes"), casePath.appending("codes"), readUInt32));
  case Case::activityParentChild: {
    ActivityIdentifier parent = ActivityIdentifier::fromJSON(member("parent"), casePath.appending("parent"));
    ActivityIdentifier child = ActivityIdentifier::fromJSON(member("child"), casePath.appending("child"));
    return activityParentChild(parent, child);
  }
  case Case::compileIdGroup: {
    uint64_t groupId = readUInt64(member("groupId"), casePath.appending("groupId"));
    const CodingPath membersPath = casePath.appending("members");
    const llvm::json::Array &array = readArray(member("members"), membersPath);
    std::unordered_set<uint64_t> members;
    members.reserve(array.size());
    for (size_t index = 0; index < array.size(); ++index)
      members.insert(readUInt64(array[index], membersPath.appending(index)));
    return compileIdGroup(groupId, std::move(members));
  }
  }
  // readEnumerationCase only returns indices of caseNames.
  return empty();
}

} // namespace TarselCommon
