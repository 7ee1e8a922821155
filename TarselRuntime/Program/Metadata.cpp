#include "TarselRuntime/Program/Metadata.h"

#include <llvm/ADT/Hashing.h>

#include <array>
#include <cstdio>

namespace TarselRuntime {

using TarselCommon::CodingPath;
using TarselCommon::DecodingError;

namespace {

constexpr std::array<std::string_view, 5> valueCaseNames = {"string", "integer", "dictionary", "array",
                                                            "unit"};

/// The qualified name written before every element of an array or a
/// dictionary in the rendering.
constexpr std::string_view qualifiedValueTypeName = "StaticTarselRuntime.Metadata.Value";

/// Appends `text` between double quotes, escaping backslashes, quotes and
/// control characters. Other bytes are copied as they are.
void appendQuoted(std::string &out, std::string_view text) {
  out += '"';
  for (char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    switch (character) {
    case '\\':
      out += "\\\\";
      break;
    case '"':
      out += "\\\"";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\0':
      out += "\\0";
      break;
    default:
      if (byte < 0x20 || byte == 0x7F) {
        char escape[12];
        std::snprintf(escape, sizeof escape, "\\u{%x}", byte);
        out += escape;
      } else {
        out += character;
      }
    }
  }
  out += '"';
}

void appendRendering(std::string &out, const Metadata::Value &value);

/// An element of an array or dictionary: the qualified case name, then the
/// payload in parentheses when the case has one.
void appendElement(std::string &out, const Metadata::Value &value) {
  out += qualifiedValueTypeName;
  out += '.';
  if (value.valueCase() == Metadata::Value::Case::unit) {
    out += "unit";
    return;
  }
  appendRendering(out, value);
}

void appendPayload(std::string &out, const Metadata::Value &value) {
  std::visit(
      [&out](const auto &payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, std::string>) {
          appendQuoted(out, payload);
        } else if constexpr (std::is_same_v<T, uint64_t>) {
          out += std::to_string(payload);
        } else if constexpr (std::is_same_v<T, Metadata::Value::Array>) {
          out += '[';
          bool first = true;
          for (const Metadata::Value &element : payload) {
            if (!first)
              out += ", ";
            first = false;
            appendElement(out, element);
          }
          out += ']';
        } else if constexpr (std::is_same_v<T, Metadata::Value::Dictionary>) {
          if (payload.empty()) {
            out += "[:]";
            return;
          }
          out += '[';
          bool first = true;
          for (const auto &[key, element] : payload) {
            if (!first)
              out += ", ";
            first = false;
            appendQuoted(out, key);
            out += ": ";
            appendElement(out, element);
          }
          out += ']';
        }
      },
      value.storage());
}

void appendRendering(std::string &out, const Metadata::Value &value) {
  out += Metadata::Value::caseName(value.valueCase());
  if (value.valueCase() == Metadata::Value::Case::unit)
    return;
  out += '(';
  appendPayload(out, value);
  out += ')';
}

Metadata::Value decodeValue(const llvm::json::Value &json, const CodingPath &path, unsigned depth) {
  using Value = Metadata::Value;
  if (depth >= maximumMetadataNestingDepth)
    throw DecodingError(DecodingError::Kind::dataCorrupted, path.components(),
                        "Metadata values nest deeper than " + std::to_string(maximumMetadataNestingDepth) +
                            " levels.");
  TarselCommon::EnumerationCase selected = TarselCommon::readEnumerationCase(json, path, valueCaseNames);
  const auto valueCase = static_cast<Value::Case>(selected.index);
  if (valueCase == Value::Case::unit)
    return Value::unit();

  const CodingPath casePath = path.appending(selected.name);
  const llvm::json::Value &payload = TarselCommon::readMember(selected.fields, "_0", casePath);
  const CodingPath payloadPath = casePath.appending("_0");
  switch (valueCase) {
  case Value::Case::string:
    return Value::string(TarselCommon::readString(payload, payloadPath));
  case Value::Case::integer:
    return Value::integer(TarselCommon::readUInt64(payload, payloadPath));
  case Value::Case::dictionary: {
    Value::Dictionary entries;
    for (const auto &[key, member] : TarselCommon::readObject(payload, payloadPath)) {
      llvm::StringRef name = key;
      const CodingPath memberPath = payloadPath.appending(std::string_view(name.data(), name.size()));
      entries.emplace(name.str(), decodeValue(member, memberPath, depth + 1));
    }
    return Value::dictionary(std::move(entries));
  }
  case Value::Case::array: {
    const llvm::json::Array &array = TarselCommon::readArray(payload, payloadPath);
    Value::Array elements;
    elements.reserve(array.size());
    for (size_t index = 0; index < array.size(); ++index)
      elements.push_back(decodeValue(array[index], payloadPath.appending(index), depth + 1));
    return Value::array(std::move(elements));
  }
  case Value::Case::unit:
    break;
  }
  return Value::unit();
}

} // namespace

std::string_view Metadata::Value::caseName(Case valueCase) noexcept {
  return valueCaseNames[static_cast<size_t>(valueCase)];
}

std::string Metadata::Value::rendering() const {
  std::string out;
  appendRendering(out, *this);
  return out;
}

size_t Metadata::Value::hashValue() const noexcept {
  const size_t caseHash = storage_.index();
  return std::visit(
      [caseHash](const auto &payload) -> size_t {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return llvm::hash_combine(caseHash, llvm::hash_value(payload));
        } else if constexpr (std::is_same_v<T, uint64_t>) {
          return llvm::hash_combine(caseHash, payload);
        } else if constexpr (std::is_same_v<T, Array>) {
          llvm::hash_code code = llvm::hash_combine(caseHash, payload.size());
          for (const Value &element : payload)
            code = llvm::hash_combine(code, element.hashValue());
          return code;
        } else if constexpr (std::is_same_v<T, Dictionary>) {
          // Ordered by key, so equal maps hash alike.
          llvm::hash_code code = llvm::hash_combine(caseHash, payload.size());
          for (const auto &[key, element] : payload)
            code = llvm::hash_combine(code, llvm::hash_value(key), element.hashValue());
          return code;
        } else {
          return llvm::hash_combine(caseHash);
        }
      },
      storage_);
}

Metadata::Value Metadata::Value::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  return decodeValue(value, path, 0);
}

std::string Metadata::description() const {
  if (value.valueCase() == Value::Case::unit)
    return key;
  std::string out = key;
  out += '=';
  appendRendering(out, value);
  return out;
}

size_t Metadata::hashValue() const noexcept {
  return llvm::hash_combine(llvm::hash_value(key), value.hashValue());
}

Metadata Metadata::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  const llvm::json::Object &object = TarselCommon::readObject(value, path);
  Metadata metadata;
  metadata.key =
      TarselCommon::readString(TarselCommon::readMember(object, "key", path), path.appending("key"));
  metadata.value = decodeValue(TarselCommon::readMember(object, "value", path), path.appending("value"), 0);
  return metadata;
}

llvm::json::Value toJSON(const Metadata::Value &value) {
  using Value = Metadata::Value;
  const std::string_view name = Value::caseName(value.valueCase());
  llvm::json::Value payload = std::visit(
      [](const auto &payload) -> llvm::json::Value {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return TarselCommon::jsonString(payload);
        } else if constexpr (std::is_same_v<T, uint64_t>) {
          return payload;
        } else if constexpr (std::is_same_v<T, Value::Array>) {
          llvm::json::Array array;
          array.reserve(payload.size());
          for (const Value &element : payload)
            array.push_back(toJSON(element));
          return array;
        } else if constexpr (std::is_same_v<T, Value::Dictionary>) {
          llvm::json::Object object;
          for (const auto &[key, element] : payload)
            object.try_emplace(TarselCommon::jsonKey(key), toJSON(element));
          return object;
        } else {
          return nullptr;
        }
      },
      value.storage());
  if (value.valueCase() == Value::Case::unit)
    return TarselCommon::jsonEnumerationCase(name);
  return TarselCommon::jsonEnumerationCase(name, llvm::json::Object{{"_0", std::move(payload)}});
}

llvm::json::Value toJSON(const Metadata &metadata) {
  return llvm::json::Object{{"key", TarselCommon::jsonString(metadata.key)},
                            {"value", toJSON(metadata.value)}};
}

llvm::json::Value metadataListToJSON(const std::vector<Metadata> &metadata) {
  llvm::json::Array array;
  array.reserve(metadata.size());
  for (const Metadata &entry : metadata)
    array.push_back(toJSON(entry));
  return array;
}

std::vector<Metadata> metadataListFromJSON(const llvm::json::Value &value, const CodingPath &path) {
  const llvm::json::Array &array = TarselCommon::readArray(value, path);
  std::vector<Metadata> metadata;
  metadata.reserve(array.size());
  for (size_t index = 0; index < array.size(); ++index)
    metadata.push_back(Metadata::fromJSON(array[index], path.appending(index)));
  return metadata;
}

} // namespace TarselRuntime
