#include "TarselAsset/AIModelAssetMetadata.h"

#include "TarselAsset/AssetError.h"
#include "TarselAsset/EncodingError.h"
#include "TarselAsset/PackageFileSystem.h"
#include "TarselCommon/DecodingError.h"
#include "TarselCommon/JSONCoding.h"

#include <llvm/Support/FormatVariadic.h>

#include <array>
#include <chrono>
#include <cmath>
#include <optional>

namespace TarselAsset {

namespace {

namespace json = llvm::json;

constexpr std::array<std::string_view, 9> knownKeys = {
    "assetVersion", "author",       "license",
    "description",  "producer",     "sourceHash",
    "creationDate", "creatorDefinedMetadata", "functionDescriptionOverrides",
};

// Dates are written in the ISO 8601 basic form YYYYMMDDTHHMMSSZ (UTC, whole
// seconds).

constexpr std::size_t basicDateLength = 16;

std::optional<double> parseBasicDate(std::string_view text) {
  if (text.size() != basicDateLength || text[8] != 'T' || text[15] != 'Z')
    return std::nullopt;
  auto number = [&](std::size_t offset, std::size_t digits) -> std::optional<int> {
    int value = 0;
    for (std::size_t index = offset; index < offset + digits; ++index) {
      if (text[index] < '0' || text[index] > '9')
        return std::nullopt;
      value = value * 10 + (text[index] - '0');
    }
    return value;
  };
  auto year = number(0, 4), month = number(4, 2), day = number(6, 2);
  auto hour = number(9, 2), minute = number(11, 2), second = number(13, 2);
  if (!year || !month || !day || !hour || !minute || !second)
    return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(unsigned(*month)),
                                   std::chrono::day(unsigned(*day))};
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59)
    return std::nullopt;
  auto days = std::chrono::sys_days(date).time_since_epoch().count();
  return double(days) * 86400.0 + double(*hour * 3600 + *minute * 60 + *second);
}

std::string formatBasicDate(double seconds) {
  // Four-digit years only: 0000-01-01T00:00:00Z to 9999-12-31T23:59:59Z.
  constexpr double earliest = -62167219200.0;
  constexpr double latest = 253402300799.0;
  if (!std::isfinite(seconds))
    throw EncodingError("Unable to encode the creation date: " + std::to_string(seconds) +
                        " is not a finite number of seconds.");
  double whole = std::floor(seconds);
  if (whole < earliest || whole > latest)
    throw EncodingError("Unable to encode the creation date: " + std::to_string(seconds) +
                        " seconds lies outside the years 0000 to 9999.");
  auto total = static_cast<int64_t>(whole);
  int64_t days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
  int64_t secondOfDay = total - days * 86400;
  std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
  return llvm::formatv("{0:d4}{1:d2}{2:d2}T{3:d2}{4:d2}{5:d2}Z", int(date.year()), unsigned(date.month()),
                       unsigned(date.day()), secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60)
      .str();
}

/// A JSON number as the creator-defined value it stands for: an integer when
/// it is exactly a signed 64-bit integer, else a number.
CreatorDefinedValue numberValue(const json::Value &value) {
  if (std::optional<uint64_t> unsignedValue = value.getAsUINT64()) {
    if (*unsignedValue <= uint64_t(INT64_MAX))
      return CreatorDefinedValue(int64_t(*unsignedValue));
    return CreatorDefinedValue(double(*unsignedValue));
  }
  double number = *value.getAsNumber();
  double integral = 0;
  if (std::isfinite(number) && std::modf(number, &integral) == 0.0 && number >= -0x1p63 && number < 0x1p63)
    return CreatorDefinedValue(*value.getAsInteger());
  return CreatorDefinedValue(number);
}

std::optional<CreatorDefinedValue> creatorValue(const json::Value &value) {
  switch (value.kind()) {
  case json::Value::String: return CreatorDefinedValue(value.getAsString()->str());
  case json::Value::Boolean: return CreatorDefinedValue(*value.getAsBoolean());
  case json::Value::Number: return numberValue(value);
  case json::Value::Array: {
    CreatorDefinedValue::Array elements;
    for (const json::Value &element : *value.getAsArray()) {
      std::optional<CreatorDefinedValue> converted = creatorValue(element);
      if (!converted)
        return std::nullopt;
      elements.push_back(std::move(*converted));
    }
    return CreatorDefinedValue(std::move(elements));
  }
  case json::Value::Object: {
    CreatorDefinedValue::Dictionary entries;
    for (const auto &[key, member] : *value.getAsObject()) {
      std::optional<CreatorDefinedValue> converted = creatorValue(member);
      if (!converted)
        return std::nullopt;
      entries.emplace(key.str(), std::move(*converted));
    }
    return CreatorDefinedValue(std::move(entries));
  }
  case json::Value::Null: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<FunctionDescriptionOverrides> overridesValue(const json::Value &value) {
  const json::Object *functions = value.getAsObject();
  if (!functions)
    return std::nullopt;
  FunctionDescriptionOverrides overrides;
  for (const auto &[function, kindsValue] : *functions) {
    const json::Object *kinds = kindsValue.getAsObject();
    if (!kinds)
      return std::nullopt;
    auto &kindMap = overrides[function.str()];
    for (const auto &[kind, namesValue] : *kinds) {
      const json::Object *names = namesValue.getAsObject();
      if (!names)
        return std::nullopt;
      auto &nameMap = kindMap[kind.str()];
      for (const auto &[name, text] : *names) {
        std::optional<llvm::StringRef> description = text.getAsString();
        if (!description)
          return std::nullopt;
        nameMap[name.str()] = description->str();
      }
    }
  }
  return overrides;
}

/// The members of an object in key order, so that "the first bad member" is
/// the same on every run.
std::vector<const json::Object::value_type *> sortedMembers(const json::Object &object) {
  std::vector<const json::Object::value_type *> members;
  members.reserve(object.size());
  for (const auto &member : object)
    members.push_back(&member);
  std::sort(members.begin(), members.end(),
            [](const auto *left, const auto *right) { return left->first < right->first; });
  return members;
}

// Writing.

std::string checkedText(const std::string &text) {
  if (!json::isUTF8(text))
    throw EncodingError("Unable to encode text that is not valid UTF-8 as JSON.");
  return text;
}

json::Value jsonValue(const CreatorDefinedValue &value) {
  switch (value.valueCase()) {
  case CreatorDefinedValue::Case::string: return checkedText(*value.asString());
  case CreatorDefinedValue::Case::integer: return *value.asInteger();
  case CreatorDefinedValue::Case::number: return *value.asNumber();
  case CreatorDefinedValue::Case::boolean: return *value.asBool();
  case CreatorDefinedValue::Case::array: {
    json::Array elements;
    for (const CreatorDefinedValue &element : *value.asArray())
      elements.push_back(jsonValue(element));
    return elements;
  }
  case CreatorDefinedValue::Case::dictionary: {
    json::Object entries;
    for (const auto &[key, element] : *value.asDictionary())
      entries[checkedText(key)] = jsonValue(element);
    return entries;
  }
  }
  return nullptr;
}

/// Rejects what the JSON writer would turn into text that is not JSON (a
/// number that is not finite) or that the reader refuses (nesting beyond its
/// bound).
void checkWritable(const json::Value &value, unsigned depth) {
  switch (value.kind()) {
  case json::Value::Number:
    if (!std::isfinite(*value.getAsNumber()))
      throw EncodingError("Unable to encode the number " + std::to_string(*value.getAsNumber()) +
                          " as JSON: only finite numbers can be written.");
    return;
  case json::Value::Array:
  case json::Value::Object:
    if (depth >= TarselCommon::maximumJSONNestingDepth)
      throw EncodingError("Unable to encode the metadata as JSON: it nests deeper than " +
                          std::to_string(TarselCommon::maximumJSONNestingDepth) + " levels.");
    if (const json::Array *elements = value.getAsArray())
      for (const json::Value &element : *elements)
        checkWritable(element, depth + 1);
    if (const json::Object *members = value.getAsObject())
      for (const auto &member : *members)
        checkWritable(member.second, depth + 1);
    return;
  default: return;
  }
}

template <class T>
std::optional<T> payload(const std::map<std::string, CreatorDefinedValue> &values, const std::string &key,
                         const T *(CreatorDefinedValue::*accessor)() const) {
  auto found = values.find(key);
  if (found == values.end())
    return std::nullopt;
  if (const T *value = (found->second.*accessor)())
    return *value;
  return std::nullopt;
}

template <class T>
void store(std::map<std::string, CreatorDefinedValue> &values, const std::string &key, std::optional<T> value) {
  if (value)
    values.insert_or_assign(key, CreatorDefinedValue(std::move(*value)));
  else
    values.erase(key);
}

} // namespace

AIModelAssetMetadata AIModelAssetMetadata::contentsOf(const std::string &path) {
  std::unique_ptr<llvm::MemoryBuffer> bytes = readWholeFile(path, /*mapped=*/false);
  return fromData(std::string_view(bytes->getBufferStart(), bytes->getBufferSize()));
}

AIModelAssetMetadata AIModelAssetMetadata::fromData(std::string_view bytes) {
  AIModelAssetMetadata metadata;
  MetadataStorage &storage = metadata.storage_;

  json::Value document = TarselCommon::parseJSONText(bytes);
  if (document.kind() != json::Value::Object && document.kind() != json::Value::Array)
    throw TarselCommon::DecodingError(TarselCommon::DecodingError::Kind::dataCorrupted, {},
                                      "The given data was not valid JSON: the top-level value is "
                                      "neither an object nor an array.");
  json::Object *object = document.getAsObject();
  if (!object)
    throw AssetError::corruptedMetadata();

  std::optional<llvm::StringRef> version;
  if (const json::Value *member = object->get("assetVersion"))
    version = member->getAsString();
  if (!version)
    throw AssetError::corruptedMetadata("Metadata missing asset version.");
  if (version->split('.').first != "2")
    throw AssetError::unsupportedVersion(version->str());
  storage.assetVersion = version->str();

  auto readText = [&](llvm::StringRef key, std::optional<std::string> &field) {
    if (std::optional<llvm::StringRef> text = object->getString(key))
      field = text->str();
  };
  readText("author", storage.author);
  readText("license", storage.license);
  readText("description", storage.description);
  readText("producer", storage.producer);
  readText("sourceHash", storage.sourceHash);

  if (std::optional<llvm::StringRef> date = object->getString("creationDate"))
    storage.creationDate = parseBasicDate(std::string_view(date->data(), date->size()));

  if (const json::Value *overrides = object->get("functionDescriptionOverrides"))
    if (std::optional<FunctionDescriptionOverrides> parsed = overridesValue(*overrides))
      storage.functionDescriptionOverrides = std::move(*parsed);

  if (const json::Object *values = object->getObject("creatorDefinedMetadata")) {
    for (const auto *member : sortedMembers(*values)) {
      std::optional<CreatorDefinedValue> converted = creatorValue(member->second);
      if (!converted)
        throw AssetError::corruptedMetadata("Invalid custom metadata value " +
                                            TarselCommon::formatJSON(member->second) + ".");
      storage.creatorDefinedMetadata.emplace(member->first.str(), std::move(*converted));
    }
  }

  for (auto &[key, value] : *object) {
    llvm::StringRef name = key;
    if (std::find(knownKeys.begin(), knownKeys.end(), std::string_view(name.data(), name.size())) ==
        knownKeys.end())
      storage.unknownKeys.emplace(name.str(), std::move(value));
  }
  return metadata;
}

std::string AIModelAssetMetadata::encode() const {
  json::Object object;
  object["assetVersion"] = checkedText(storage_.assetVersion);
  auto putText = [&](llvm::StringRef key, const std::optional<std::string> &field) {
    if (field)
      object[key] = checkedText(*field);
  };
  putText("author", storage_.author);
  putText("license", storage_.license);
  putText("description", storage_.description);
  putText("producer", storage_.producer);
  putText("sourceHash", storage_.sourceHash);
  if (storage_.creationDate)
    object["creationDate"] = formatBasicDate(*storage_.creationDate);

  if (!storage_.functionDescriptionOverrides.empty()) {
    json::Object functions;
    for (const auto &[function, kinds] : storage_.functionDescriptionOverrides) {
      json::Object kindObject;
      for (const auto &[kind, names] : kinds) {
        json::Object nameObject;
        for (const auto &[name, text] : names)
          nameObject[checkedText(name)] = checkedText(text);
        kindObject[checkedText(kind)] = std::move(nameObject);
      }
      functions[checkedText(function)] = std::move(kindObject);
    }
    object["functionDescriptionOverrides"] = std::move(functions);
  }

  if (!storage_.creatorDefinedMetadata.empty()) {
    json::Object values;
    for (const auto &[key, value] : storage_.creatorDefinedMetadata)
      values[checkedText(key)] = jsonValue(value);
    object["creatorDefinedMetadata"] = std::move(values);
  }

  for (const auto &[key, value] : storage_.unknownKeys)
    object.try_emplace(checkedText(key), value);

  json::Value document(std::move(object));
  checkWritable(document, 0);
  return llvm::formatv("{0:2}", document).str();
}

void AIModelAssetMetadata::write(const std::string &path) const { writeFileAtomically(path, encode()); }

std::optional<std::string> AIModelAssetMetadata::creatorDefinedString(const std::string &key) const {
  return payload(storage_.creatorDefinedMetadata, key, &CreatorDefinedValue::asString);
}
void AIModelAssetMetadata::setCreatorDefinedString(const std::string &key, std::optional<std::string> value) {
  store(storage_.creatorDefinedMetadata, key, std::move(value));
}
std::optional<int64_t> AIModelAssetMetadata::creatorDefinedInteger(const std::string &key) const {
  return payload(storage_.creatorDefinedMetadata, key, &CreatorDefinedValue::asInteger);
}
void AIModelAssetMetadata::setCreatorDefinedInteger(const std::string &key, std::optional<int64_t> value) {
  store(storage_.creatorDefinedMetadata, key, value);
}
std::optional<double> AIModelAssetMetadata::creatorDefinedNumber(const std::string &key) const {
  return payload(storage_.creatorDefinedMetadata, key, &CreatorDefinedValue::asNumber);
}
void AIModelAssetMetadata::setCreatorDefinedNumber(const std::string &key, std::optional<double> value) {
  store(storage_.creatorDefinedMetadata, key, value);
}
std::optional<bool> AIModelAssetMetadata::creatorDefinedBool(const std::string &key) const {
  return payload(storage_.creatorDefinedMetadata, key, &CreatorDefinedValue::asBool);
}
void AIModelAssetMetadata::setCreatorDefinedBool(const std::string &key, std::optional<bool> value) {
  store(storage_.creatorDefinedMetadata, key, value);
}
std::optional<CreatorDefinedValue::Array>
AIModelAssetMetadata::creatorDefinedArray(const std::string &key) const {
  return payload(storage_.creatorDefinedMetadata, key, &CreatorDefinedValue::asArray);
}
void AIModelAssetMetadata::setCreatorDefinedArray(const std::string &key,
                                                  std::optional<CreatorDefinedValue::Array> value) {
  store(storage_.creatorDefinedMetadata, key, std::move(value));
}
std::optional<CreatorDefinedValue::Dictionary>
AIModelAssetMetadata::creatorDefinedDictionary(const std::string &key) const {
  return payload(storage_.creatorDefinedMetadata, key, &CreatorDefinedValue::asDictionary);
}
void AIModelAssetMetadata::setCreatorDefinedDictionary(const std::string &key,
                                                       std::optional<CreatorDefinedValue::Dictionary> value) {
  store(storage_.creatorDefinedMetadata, key, std::move(value));
}

} // namespace TarselAsset
