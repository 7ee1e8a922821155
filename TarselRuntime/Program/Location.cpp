#include "TarselRuntime/Program/Location.h"

#include <llvm/ADT/Hashing.h>

#include <array>
#include <deque>

namespace TarselRuntime {

using TarselCommon::CodingPath;
using TarselCommon::DecodingError;

namespace {

constexpr std::array<std::string_view, 6> locationCaseNames = {"file",  "call", "fused",
                                                               "named", "opID", "unknown"};

/// Call separator: a space, U+2192 RIGHTWARDS ARROW, a space.
constexpr std::string_view callSeparator = " \xE2\x86\x92 ";

const std::vector<Metadata> &emptyMetadata() {
  static const std::vector<Metadata> empty;
  return empty;
}

// --- JSON decoding ------------------------------------------------------------
// Each nested location is one level deeper; the bound is checked where a
// location object is entered.

Location decodeLocation(const llvm::json::Value &json, const CodingPath &path, unsigned depth);

const llvm::json::Value *optionalMember(const llvm::json::Object &object, std::string_view key) {
  const llvm::json::Value *member = object.get(llvm::StringRef(key.data(), key.size()));
  return member && member->kind() != llvm::json::Value::Null ? member : nullptr;
}

FileLocation decodeFile(const llvm::json::Value &json, const CodingPath &path) {
  using namespace TarselCommon;
  const llvm::json::Object &object = readObject(json, path);
  FileLocation location;
  location.fileName = readString(readMember(object, "fileName", path), path.appending("fileName"));
  location.line = readInt64(readMember(object, "line", path), path.appending("line"));
  location.column = readInt64(readMember(object, "column", path), path.appending("column"));
  if (const llvm::json::Value *endLine = optionalMember(object, "endLine"))
    location.endLine = readInt64(*endLine, path.appending("endLine"));
  if (const llvm::json::Value *endColumn = optionalMember(object, "endColumn"))
    location.endColumn = readInt64(*endColumn, path.appending("endColumn"));
  return location;
}

CallSiteLocation decodeCall(const llvm::json::Value &json, const CodingPath &path, unsigned depth) {
  using namespace TarselCommon;
  const llvm::json::Object &object = readObject(json, path);
  CallSiteLocation location;
  location.caller = decodeLocation(readMember(object, "caller", path), path.appending("caller"), depth + 1);
  location.callee = decodeLocation(readMember(object, "callee", path), path.appending("callee"), depth + 1);
  return location;
}

FusedLocation decodeFused(const llvm::json::Value &json, const CodingPath &path, unsigned depth) {
  using namespace TarselCommon;
  const llvm::json::Object &object = readObject(json, path);
  const CodingPath listPath = path.appending("subLocations");
  const llvm::json::Array &array = readArray(readMember(object, "subLocations", path), listPath);
  FusedLocation location;
  location.subLocations.reserve(array.size());
  for (size_t index = 0; index < array.size(); ++index)
    location.subLocations.push_back(decodeLocation(array[index], listPath.appending(index), depth + 1));
  return location;
}

NamedLocation decodeNamed(const llvm::json::Value &json, const CodingPath &path, unsigned depth) {
  using namespace TarselCommon;
  const llvm::json::Object &object = readObject(json, path);
  NamedLocation location;
  location.name = readString(readMember(object, "name", path), path.appending("name"));
  if (const llvm::json::Value *subLocation = optionalMember(object, "subLocation"))
    location.subLocation = decodeLocation(*subLocation, path.appending("subLocation"), depth + 1);
  return location;
}

OpIDLocation decodeOpID(const llvm::json::Value &json, const CodingPath &path) {
  using namespace TarselCommon;
  const llvm::json::Object &object = readObject(json, path);
  return OpIDLocation{readInt64(readMember(object, "opID", path), path.appending("opID"))};
}

Location decodeLocation(const llvm::json::Value &json, const CodingPath &path, unsigned depth) {
  using namespace TarselCommon;
  if (depth >= maximumLocationNestingDepth)
    throw DecodingError(DecodingError::Kind::dataCorrupted, path.components(),
                        "Locations nest deeper than " + std::to_string(maximumLocationNestingDepth) +
                            " levels.");
  EnumerationCase selected = readEnumerationCase(json, path, locationCaseNames);
  const auto locationCase = static_cast<Location::Case>(selected.index);
  if (locationCase == Location::Case::unknown)
    return Location::unknown();

  const CodingPath casePath = path.appending(selected.name);
  const llvm::json::Value &payload = readMember(selected.fields, "_0", casePath);
  const llvm::json::Value &metadataList = readMember(selected.fields, "_1", casePath);
  const CodingPath payloadPath = casePath.appending("_0");
  const CodingPath metadataPath = casePath.appending("_1");
  switch (locationCase) {
  case Location::Case::file: {
    FileLocation file = decodeFile(payload, payloadPath);
    return Location::file(std::move(file), metadataListFromJSON(metadataList, metadataPath));
  }
  case Location::Case::call: {
    CallSiteLocation call = decodeCall(payload, payloadPath, depth);
    return Location::call(std::move(call), metadataListFromJSON(metadataList, metadataPath));
  }
  case Location::Case::fused: {
    FusedLocation fused = decodeFused(payload, payloadPath, depth);
    return Location::fused(std::move(fused), metadataListFromJSON(metadataList, metadataPath));
  }
  case Location::Case::named: {
    NamedLocation named = decodeNamed(payload, payloadPath, depth);
    return Location::named(std::move(named), metadataListFromJSON(metadataList, metadataPath));
  }
  case Location::Case::opID: {
    OpIDLocation opID = decodeOpID(payload, payloadPath);
    return Location::opID(opID, metadataListFromJSON(metadataList, metadataPath));
  }
  case Location::Case::unknown:
    break;
  }
  return Location::unknown();
}

} // namespace

// --- Location -----------------------------------------------------------------

Location Location::file(FileLocation location, std::vector<Metadata> metadata) {
  return Location(std::make_shared<const Node>(Node{std::move(location), std::move(metadata)}));
}
Location Location::call(CallSiteLocation location, std::vector<Metadata> metadata) {
  return Location(std::make_shared<const Node>(Node{std::move(location), std::move(metadata)}));
}
Location Location::fused(FusedLocation location, std::vector<Metadata> metadata) {
  return Location(std::make_shared<const Node>(Node{std::move(location), std::move(metadata)}));
}
Location Location::named(NamedLocation location, std::vector<Metadata> metadata) {
  return Location(std::make_shared<const Node>(Node{std::move(location), std::move(metadata)}));
}
Location Location::opID(OpIDLocation location, std::vector<Metadata> metadata) {
  return Location(std::make_shared<const Node>(Node{std::move(location), std::move(metadata)}));
}

Location::Case Location::locationCase() const noexcept {
  return node_ ? static_cast<Case>(node_->payload.index()) : Case::unknown;
}

const std::vector<Metadata> &Location::metadata() const noexcept {
  return node_ ? node_->metadata : emptyMetadata();
}

std::string_view Location::caseName(Case locationCase) noexcept {
  return locationCaseNames[static_cast<size_t>(locationCase)];
}

std::string Location::description() const {
  if (!node_)
    return "unknown";
  std::string text = std::visit([](const auto &payload) { return payload.description(); }, node_->payload);
  if (!node_->metadata.empty()) {
    text += " [";
    bool first = true;
    for (const Metadata &entry : node_->metadata) {
      if (!first)
        text += ", ";
      first = false;
      text += entry.description();
    }
    text += ']';
  }
  return text;
}

std::vector<FileLocation> Location::flattenedLocations() const {
  std::vector<FileLocation> result;
  std::deque<const Location *> queue{this};
  while (!queue.empty()) {
    const Location *location = queue.front();
    queue.pop_front();
    if (const auto *file = location->getIf<FileLocation>()) {
      result.push_back(*file);
    } else if (const auto *call = location->getIf<CallSiteLocation>()) {
      queue.push_back(&call->caller);
      queue.push_back(&call->callee);
    } else if (const auto *fused = location->getIf<FusedLocation>()) {
      for (const Location &subLocation : fused->subLocations)
        queue.push_back(&subLocation);
    } else if (const auto *named = location->getIf<NamedLocation>()) {
      if (named->subLocation)
        queue.push_back(&*named->subLocation);
    }
  }
  return result;
}

namespace {
void appendNested(std::vector<Metadata> &out, const Location &location) {
  const std::vector<Metadata> &own = location.metadata();
  out.insert(out.end(), own.begin(), own.end());
  if (const auto *call = location.getIf<CallSiteLocation>()) {
    appendNested(out, call->callee);
    appendNested(out, call->caller);
  } else if (const auto *fused = location.getIf<FusedLocation>()) {
    for (const Location &subLocation : fused->subLocations)
      appendNested(out, subLocation);
  } else if (const auto *named = location.getIf<NamedLocation>()) {
    if (named->subLocation)
      appendNested(out, *named->subLocation);
  }
}
} // namespace

std::vector<Metadata> Location::collectNested() const {
  std::vector<Metadata> result;
  appendNested(result, *this);
  return result;
}

Location Location::withMetadata(std::vector<Metadata> metadata) const {
  if (!node_)
    return Location::unknown();
  return Location(std::make_shared<const Node>(Node{node_->payload, std::move(metadata)}));
}

size_t Location::hashValue() const noexcept {
  if (!node_)
    return llvm::hash_combine(static_cast<size_t>(Case::unknown));
  llvm::hash_code code =
      llvm::hash_combine(node_->payload.index(),
                         std::visit([](const auto &payload) { return payload.hashValue(); }, node_->payload),
                         node_->metadata.size());
  for (const Metadata &entry : node_->metadata)
    code = llvm::hash_combine(code, entry.hashValue());
  return code;
}

Location Location::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  return decodeLocation(value, path, 0);
}

bool operator==(const Location &left, const Location &right) noexcept {
  if (left.node_ == right.node_)
    return true;
  if (!left.node_ || !right.node_)
    return false;
  return left.node_->payload == right.node_->payload && left.node_->metadata == right.node_->metadata;
}

// --- Payloads -----------------------------------------------------------------

std::string FileLocation::description() const {
  std::string text = "file(" + fileName + ":" + std::to_string(line) + ":" + std::to_string(column);
  if (endLine && endColumn)
    text += "-" + std::to_string(*endLine) + ":" + std::to_string(*endColumn);
  text += ')';
  return text;
}

size_t FileLocation::hashValue() const noexcept {
  return llvm::hash_combine(llvm::hash_value(fileName), line, column, endLine.has_value(),
                            endLine.value_or(0), endColumn.has_value(), endColumn.value_or(0));
}

FileLocation FileLocation::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  return decodeFile(value, path);
}

std::string CallSiteLocation::description() const {
  std::string text = "call(";
  text += caller.description();
  text += callSeparator;
  text += callee.description();
  text += ')';
  return text;
}

size_t CallSiteLocation::hashValue() const noexcept {
  return llvm::hash_combine(caller.hashValue(), callee.hashValue());
}

CallSiteLocation CallSiteLocation::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  return decodeCall(value, path, 0);
}

std::string FusedLocation::description() const {
  std::string text = "fused[";
  bool first = true;
  for (const Location &subLocation : subLocations) {
    if (!first)
      text += ", ";
    first = false;
    text += subLocation.description();
  }
  text += ']';
  return text;
}

size_t FusedLocation::hashValue() const noexcept {
  llvm::hash_code code = llvm::hash_combine(subLocations.size());
  for (const Location &subLocation : subLocations)
    code = llvm::hash_combine(code, subLocation.hashValue());
  return code;
}

FusedLocation FusedLocation::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  return decodeFused(value, path, 0);
}

std::string NamedLocation::description() const {
  if (!subLocation)
    return "named('" + name + "')";
  return "named('" + name + "': " + subLocation->description() + ")";
}

size_t NamedLocation::hashValue() const noexcept {
  return llvm::hash_combine(llvm::hash_value(name), subLocation.has_value(),
                            subLocation ? subLocation->hashValue() : 0);
}

NamedLocation NamedLocation::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  return decodeNamed(value, path, 0);
}

std::string OpIDLocation::description() const { return "op_id(" + std::to_string(opID) + ")"; }

size_t OpIDLocation::hashValue() const noexcept { return llvm::hash_combine(opID); }

OpIDLocation OpIDLocation::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  return decodeOpID(value, path);
}

// --- JSON encoding --------------------------------------------------------------

llvm::json::Value toJSON(const Location &location) {
  const std::string_view name = Location::caseName(location.locationCase());
  if (location.locationCase() == Location::Case::unknown)
    return TarselCommon::jsonEnumerationCase(name);
  llvm::json::Value payload = nullptr;
  if (const auto *file = location.getIf<FileLocation>())
    payload = toJSON(*file);
  else if (const auto *call = location.getIf<CallSiteLocation>())
    payload = toJSON(*call);
  else if (const auto *fused = location.getIf<FusedLocation>())
    payload = toJSON(*fused);
  else if (const auto *named = location.getIf<NamedLocation>())
    payload = toJSON(*named);
  else if (const auto *opID = location.getIf<OpIDLocation>())
    payload = toJSON(*opID);
  return TarselCommon::jsonEnumerationCase(
      name, llvm::json::Object{{"_0", std::move(payload)}, {"_1", metadataListToJSON(location.metadata())}});
}

llvm::json::Value toJSON(const FileLocation &location) {
  llvm::json::Object object{{"fileName", TarselCommon::jsonString(location.fileName)},
                            {"line", location.line},
                            {"column", location.column}};
  if (location.endLine)
    object["endLine"] = *location.endLine;
  if (location.endColumn)
    object["endColumn"] = *location.endColumn;
  return object;
}

llvm::json::Value toJSON(const CallSiteLocation &location) {
  return llvm::json::Object{{"caller", toJSON(location.caller)}, {"callee", toJSON(location.callee)}};
}

llvm::json::Value toJSON(const FusedLocation &location) {
  llvm::json::Array subLocations;
  subLocations.reserve(location.subLocations.size());
  for (const Location &subLocation : location.subLocations)
    subLocations.push_back(toJSON(subLocation));
  return llvm::json::Object{{"subLocations", std::move(subLocations)}};
}

llvm::json::Value toJSON(const NamedLocation &location) {
  llvm::json::Object object{{"name", TarselCommon::jsonString(location.name)}};
  if (location.subLocation)
    object["subLocation"] = toJSON(*location.subLocation);
  return object;
}

llvm::json::Value toJSON(const OpIDLocation &location) { return llvm::json::Object{{"opID", location.opID}}; }

} // namespace TarselRuntime
