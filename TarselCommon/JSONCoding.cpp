#include "TarselCommon/JSONCoding.h"

#include <llvm/Support/Error.h>
#include <llvm/Support/raw_ostream.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TarselCommon {

std::vector<std::string> CodingPath::components() const {
  std::vector<std::string> reversed;
  for (const CodingPath *node = this; node && node->segment_ != Segment::root; node = node->parent_)
    reversed.push_back(node->segment_ == Segment::key ? std::string(node->key_)
                                                      : std::to_string(node->index_));
  return {reversed.rbegin(), reversed.rend()};
}

namespace {

[[noreturn]] void fail(DecodingError::Kind kind, const CodingPath &path, std::string message) {
  throw DecodingError(kind, path.components(), std::move(message));
}

std::string_view describe(const llvm::json::Value &value) {
  switch (value.kind()) {
  case llvm::json::Value::Null: return "null";
  case llvm::json::Value::Boolean: return "a boolean";
  case llvm::json::Value::Number: return "a number";
  case llvm::json::Value::String: return "a string";
  case llvm::json::Value::Array: return "an array";
  case llvm::json::Value::Object: return "an object";
  }
  return "an unknown value";
}

[[noreturn]] void failType(const llvm::json::Value &value, const CodingPath &path,
                           std::string_view expected) {
  if (value.kind() == llvm::json::Value::Null)
    fail(DecodingError::Kind::valueNotFound, path,
         "Expected " + std::string(expected) + " but found null instead.");
  fail(DecodingError::Kind::typeMismatch, path,
       "Expected to decode " + std::string(expected) + " but found " + std::string(describe(value)) +
           " instead.");
}

std::string numberText(const llvm::json::Value &value) {
  std::string text;
  llvm::raw_string_ostream stream(text);
  stream << value;
  return text;
}

/// An integral JSON number: its magnitude and sign. Values outside the
/// 64-bit ranges and non-integral numbers are reported as such.
struct IntegralNumber {
  enum class Status { integral, notIntegral, outOfRange } status;
  bool negative = false;
  uint64_t magnitudeOrValue = 0; ///< the value when not negative
  int64_t signedValue = 0;       ///< the value when negative
};

IntegralNumber classify(const llvm::json::Value &value) {
  using Status = IntegralNumber::Status;
  if (auto unsignedValue = value.getAsUINT64())
    return {Status::integral, false, *unsignedValue, 0};
  const double number = *value.getAsNumber();
  if (number < 0) {
    // Safe for negative numbers only: the conversion of a positive double
    // equal to 2^63 inside getAsInteger would overflow.
    if (auto signedValue = value.getAsInteger())
      return {Status::integral, true, 0, *signedValue};
  } else {
    double integralPart = 0;
    if (std::modf(number, &integralPart) == 0.0 && number < 18446744073709551616.0)
      return {Status::integral, false, static_cast<uint64_t>(number), 0};
  }
  double integralPart = 0;
  if (std::isfinite(number) && std::modf(number, &integralPart) == 0.0)
    return {Status::outOfRange};
  return {Status::notIntegral};
}

IntegralNumber readIntegral(const llvm::json::Value &value, const CodingPath &path,
                            std::string_view typeName) {
  if (value.kind() != llvm::json::Value::Number)
    failType(value, path, typeName);
  IntegralNumber number = classify(value);
  if (number.status == IntegralNumber::Status::notIntegral)
    fail(DecodingError::Kind::dataCorrupted, path,
         "Number " + numberText(value) + " is not an integer.");
  return number;
}

[[noreturn]] void failRange(const llvm::json::Value &value, const CodingPath &path,
                            std::string_view typeName) {
  fail(DecodingError::Kind::dataCorrupted, path,
       "Number " + numberText(value) + " does not fit in " + std::string(typeName) + ".");
}

/// Rejects nesting deeper than the bound before the recursive parser sees the
/// text. Brackets inside strings do not count.
void checkNestingDepth(std::string_view text) {
  unsigned depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char character : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (character == '\\')
        escaped = true;
      else if (character == '"')
        inString = false;
      continue;
    }
    switch (character) {
    case '"': inString = true; break;
    case '[':
    case '{':
      if (++depth > maximumJSONNestingDepth)
        throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                            "The given data nests deeper than " +
                                std::to_string(maximumJSONNestingDepth) + " levels.");
      break;
    case ']':
    case '}':
      if (depth > 0)
        --depth;
      break;
    default: break;
    }
  }
}

} // namespace

llvm::json::Value parseJSONText(std::string_view text) {
  checkNestingDepth(text);
  llvm::Expected<llvm::json::Value> parsed = llvm::json::parse(llvm::StringRef(text.data(), text.size()));
  if (!parsed)
    throw DecodingError(DecodingError::Kind::dataCorrupted, {},
                        "The given data was not valid JSON: " + llvm::toString(parsed.takeError()));
  return std::move(*parsed);
}

std::string formatJSON(const llvm::json::Value &value) {
  std::string text;
  llvm::raw_string_ostream stream(text);
  stream << value;
  return text;
}

const llvm::json::Object &readObject(const llvm::json::Value &value, const CodingPath &path) {
  if (const llvm::json::Object *object = value.getAsObject())
    return *object;
  failType(value, path, "an object");
}

const llvm::json::Array &readArray(const llvm::json::Value &value, const CodingPath &path) {
  if (const llvm::json::Array *array = value.getAsArray())
    return *array;
  failType(value, path, "an array");
}

const llvm::json::Value &readMember(const llvm::json::Object &object, std::string_view key,
                                    const CodingPath &path) {
  if (const llvm::json::Value *member = object.get(llvm::StringRef(key.data(), key.size())))
    return *member;
  fail(DecodingError::Kind::keyNotFound, path,
       "No value associated with key \"" + std::string(key) + "\".");
}

std::string readString(const llvm::json::Value &value, const CodingPath &path) {
  if (auto text = value.getAsString())
    return text->str();
  failType(value, path, "a string");
}

uint64_t readUInt64(const llvm::json::Value &value, const CodingPath &path) {
  constexpr std::string_view typeName = "an unsigned 64-bit integer";
  IntegralNumber number = readIntegral(value, path, typeName);
  if (number.status != IntegralNumber::Status::integral || number.negative)
    failRange(value, path, typeName);
  return number.magnitudeOrValue;
}

uint32_t readUInt32(const llvm::json::Value &value, const CodingPath &path) {
  constexpr std::string_view typeName = "an unsigned 32-bit integer";
  IntegralNumber number = readIntegral(value, path, typeName);
  if (number.status != IntegralNumber::Status::integral || number.negative ||
      number.magnitudeOrValue > std::numeric_limits<uint32_t>::max())
    failRange(value, path, typeName);
  return static_cast<uint32_t>(number.magnitudeOrValue);
}

int64_t readInt64(const llvm::json::Value &value, const CodingPath &path) {
  constexpr std::string_view typeName = "a signed 64-bit integer";
  IntegralNumber number = readIntegral(value, path, typeName);
  if (number.status != IntegralNumber::Status::integral)
    failRange(value, path, typeName);
  if (number.negative)
    return number.signedValue;
  if (number.magnitudeOrValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    failRange(value, path, typeName);
  return static_cast<int64_t>(number.magnitudeOrValue);
}

EnumerationCase readEnumerationCase(const llvm::json::Value &value, const CodingPath &path,
                                    std::span<const std::string_view> caseNames) {
  const llvm::json::Object &object = readObject(value, path);
  size_t found = 0;
  size_t foundIndex = 0;
  for (const auto &member : object) {
    llvm::StringRef key = member.first;
    auto match = std::find(caseNames.begin(), caseNames.end(), std::string_view(key.data(), key.size()));
    if (match != caseNames.end()) {
      ++found;
      foundIndex = static_cast<size_t>(match - caseNames.begin());
    }
  }
  if (found != 1)
    fail(DecodingError::Kind::typeMismatch, path, std::string(DecodingError::invalidNumberOfKeysMessage));
  std::string_view name = caseNames[foundIndex];
  const llvm::json::Value &fields = readMember(object, name, path);
  return {foundIndex, name, readObject(fields, path.appending(name))};
}

llvm::json::Value jsonString(std::string_view text) {
  llvm::StringRef ref(text.data(), text.size());
  return llvm::json::isUTF8(ref) ? llvm::json::Value(ref.str()) : llvm::json::Value(llvm::json::fixUTF8(ref));
}

llvm::json::ObjectKey jsonKey(std::string_view text) {
  llvm::StringRef ref(text.data(), text.size());
  return llvm::json::isUTF8(ref) ? llvm::json::ObjectKey(ref.str()) : llvm::json::ObjectKey(llvm::json::fixUTF8(ref));
}

llvm::json::Value jsonEnumerationCase(std::string_view caseName, llvm::json::Object fields) {
  return llvm::json::Object{{jsonKey(caseName), std::move(fields)}};
}

} // namespace TarselCommon
