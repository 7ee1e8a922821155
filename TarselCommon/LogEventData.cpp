#include "TarselCommon/LogEventData.h"

#include <array>

namespace TarselCommon {

namespace {

constexpr std::array<std::string_view, 8> caseNames = {
    "interval", "intervalMarker",      "counters",      "memory",
    "empty",    "activityCodes",       "activityParentChild", "compileIdGroup",
};
static_assert(caseNames.size() == std::variant_size_v<LogEventData::Storage>);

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
          [](const auto &payload) { return LogEventPayloads::describe(payload); },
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
          [](const auto &payload) { return LogEventPayloads::fields(payload); },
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
  case Case::interval: return LogEventPayloads::readFields<Interval>(fields, casePath);
  case Case::intervalMarker: return LogEventPayloads::readFields<IntervalMarker>(fields, casePath);
  case Case::counters: return LogEventPayloads::readFields<Counters>(fields, casePath);
  case Case::memory: return LogEventPayloads::readFields<Memory>(fields, casePath);
  case Case::empty: return empty();
  case Case::activityCodes: return LogEventPayloads::readFields<ActivityCodes>(fields, casePath);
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
