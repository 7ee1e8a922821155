#include "QUIB/LogEventData.h"

#include <array>

namespace QUIB {

namespace {

constexpr std::array<std::string_view, 7> caseNames = {
    "interval", "intervalMarker", "counters", "memory", "empty", "activityCodes", "activityParentChild",
};
static_assert(caseNames.size() == std::variant_size_v<LogEventData::Storage>);

template <class... Ts> struct Overloaded : Ts... {
  using Ts::operator()...;
};

llvm::json::Array activityArray(const LogEventData::ActivitySet &activities) {
  llvm::json::Array array;
  for (const ActivityIdentifier &activity : activities)
    array.push_back(activity);
  return array;
}

LogEventData::ActivitySet readActivitySet(const llvm::json::Value &value, const TarselCommon::CodingPath &path) {
  const llvm::json::Array &array = TarselCommon::readArray(value, path);
  LogEventData::ActivitySet activities;
  for (size_t index = 0; index < array.size(); ++index)
    activities.insert(ActivityIdentifier::fromJSON(array[index], path.appending(index)));
  return activities;
}

} // namespace

LogEventKind LogEventData::kind() const noexcept {
  switch (dataCase()) {
  case Case::memory: return LogEventKind::memory;
  case Case::activityCodes:
  case Case::activityParentChild: return LogEventKind::info;
  default: return LogEventKind::runtime;
  }
}

std::string_view LogEventData::caseName(Case dataCase) noexcept { return caseNames[static_cast<size_t>(dataCase)]; }

std::string LogEventData::description() const {
  return std::visit(Overloaded{
                        [](const auto &payload) { return TarselCommon::LogEventPayloads::describe(payload); },
                        [](const ActivityParentChild &payload) {
                          if (payload.parents.empty() || payload.children.empty())
                            return std::string("empty()");
                          return "activityParentChild(parent: " + payload.parents.begin()->description() +
                                 ", child: " + payload.children.begin()->description() + ")";
                        },
                    },
                    storage_);
}

llvm::json::Value toJSON(const LogEventData &data) {
  llvm::json::Object fields =
      std::visit(Overloaded{
                     [](const auto &payload) { return TarselCommon::LogEventPayloads::fields(payload); },
                     [](const LogEventData::ActivityParentChild &payload) {
                       return llvm::json::Object{{"parents", activityArray(payload.parents)},
                                                 {"children", activityArray(payload.children)}};
                     },
                 },
                 data.storage());
  return TarselCommon::jsonEnumerationCase(LogEventData::caseName(data.dataCase()), std::move(fields));
}

LogEventData LogEventData::fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path) {
  using namespace TarselCommon::LogEventPayloads;
  TarselCommon::EnumerationCase selected = TarselCommon::readEnumerationCase(value, path, caseNames);
  const llvm::json::Object &fields = selected.fields;
  const TarselCommon::CodingPath casePath = path.appending(selected.name);
  switch (static_cast<Case>(selected.index)) {
  case Case::interval: return readFields<Interval>(fields, casePath);
  case Case::intervalMarker: return readFields<IntervalMarker>(fields, casePath);
  case Case::counters: return readFields<Counters>(fields, casePath);
  case Case::memory: return readFields<Memory>(fields, casePath);
  case Case::empty: return empty();
  case Case::activityCodes: return readFields<ActivityCodes>(fields, casePath);
  case Case::activityParentChild: {
    ActivitySet parents = readActivitySet(TarselCommon::readMember(fields, "parents", casePath),
                                          casePath.appending("parents"));
    ActivitySet children = readActivitySet(TarselCommon::readMember(fields, "children", casePath),
                                           casePath.appending("children"));
    return activityParentChild(std::move(parents), std::move(children));
  }
  }
  return empty();
}

} // namespace QUIB
