#include "TarselAsset/CreatorDefinedValue.h"

#include <charconv>
#include <cstdio>
#include <functional>

namespace TarselAsset {

namespace {

void appendQuoted(std::string &out, const std::string &text) {
  out += '"';
  for (char character : text) {
    switch (character) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (static_cast<unsigned char>(character) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(character)));
        out += escaped;
      } else {
        out += character;
      }
    }
  }
  out += '"';
}

void appendDescription(std::string &out, const CreatorDefinedValue &value) {
  switch (value.valueCase()) {
  case CreatorDefinedValue::Case::string: out += *value.asString(); return;
  case CreatorDefinedValue::Case::integer: out += std::to_string(*value.asInteger()); return;
  case CreatorDefinedValue::Case::number: {
    char digits[64];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, *value.asNumber());
    out.append(digits, error == std::errc() ? end : digits);
    return;
  }
  case CreatorDefinedValue::Case::boolean: out += *value.asBool() ? "true" : "false"; return;
  case CreatorDefinedValue::Case::array: {
    out += '[';
    bool first = true;
    for (const CreatorDefinedValue &element : *value.asArray()) {
      if (!first)
        out += ", ";
      first = false;
      appendDescription(out, element);
    }
    out += ']';
    return;
  }
  case CreatorDefinedValue::Case::dictionary: {
    const CreatorDefinedValue::Dictionary &entries = *value.asDictionary();
    if (entries.empty()) {
      out += "[:]";
      return;
    }
    out += '[';
    bool first = true;
    for (const auto &[key, element] : entries) {
      if (!first)
        out += ", ";
      first = false;
      appendQuoted(out, key);
      out += ": ";
      appendDescription(out, element);
    }
    out += ']';
    return;
  }
  }
}

std::size_t combine(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

std::string CreatorDefinedValue::description() const {
  std::string out;
  appendDescription(out, *this);
  return out;
}

std::size_t CreatorDefinedValue::hash() const {
  std::size_t seed = std::size_t(valueCase());
  switch (valueCase()) {
  case Case::string: return combine(seed, std::hash<std::string>()(*asString()));
  case Case::integer: return combine(seed, std::hash<int64_t>()(*asInteger()));
  case Case::number: {
    // +0.0 and -0.0 compare equal and must hash alike.
    double number = *asNumber();
    return combine(seed, std::hash<double>()(number == 0.0 ? 0.0 : number));
  }
  case Case::boolean: return combine(seed, std::hash<bool>()(*asBool()));
  case Case::array:
    for (const CreatorDefinedValue &element : *asArray())
      seed = combine(seed, element.hash());
    return seed;
  case Case::dictionary:
    for (const auto &[key, element] : *asDictionary())
      seed = combine(seed, combine(std::hash<std::string>()(key), element.hash()));
    return seed;
  }
  return seed;
}

} // namespace TarselAsset
