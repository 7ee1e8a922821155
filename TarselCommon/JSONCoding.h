#pragma once
// Shared reading and writing rules of the log-event JSON form: typed member
// reads that throw DecodingError with the path of the value at fault, the
// one-member object form of enumerations, and text parsing with a nesting
// bound.

#include "TarselCommon/DecodingError.h"

#include <llvm/Support/JSON.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TarselCommon {

/// The position of a value inside the document being decoded. A path refers
/// to its parent and to the member name it was made with, so it is only
/// passed down as an argument while the parent and the document are alive.
class CodingPath {
public:
  CodingPath() = default;

  CodingPath appending(std::string_view key) const { return CodingPath(this, key, 0, Segment::key); }
  CodingPath appending(size_t index) const { return CodingPath(this, {}, index, Segment::index); }

  std::vector<std::string> components() const;

private:
  enum class Segment : uint8_t { root, key, index };
  CodingPath(const CodingPath *parent, std::string_view key, size_t index, Segment segment)
      : parent_(parent), key_(key), index_(index), segment_(segment) {}

  const CodingPath *parent_ = nullptr;
  std::string_view key_;
  size_t index_ = 0;
  Segment segment_ = Segment::root;
};

/// Deepest nesting of arrays and objects that JSON text may have. The log
/// event form needs five levels; the bound keeps hostile text from
/// exhausting the stack of the recursive parser.
inline constexpr unsigned maximumJSONNestingDepth = 64;

/// Parses JSON text. Throws DecodingError (dataCorrupted) when the text is
/// not JSON or nests deeper than maximumJSONNestingDepth.
llvm::json::Value parseJSONText(std::string_view text);
/// Compact JSON text of a value.
std::string formatJSON(const llvm::json::Value &value);

// Reading. Each function throws DecodingError describing the first fault.

const llvm::json::Object &readObject(const llvm::json::Value &value, const CodingPath &path);
const llvm::json::Array &readArray(const llvm::json::Value &value, const CodingPath &path);
/// The member `key` of `object` (at `path`); keyNotFound when absent.
const llvm::json::Value &readMember(const llvm::json::Object &object, std::string_view key,
                                    const CodingPath &path);
std::string readString(const llvm::json::Value &value, const CodingPath &path);
/// Integers accept JSON integers and integral numbers written as fractions
/// or with exponents; anything not integral or outside the field's range
/// fails with dataCorrupted.
uint64_t readUInt64(const llvm::json::Value &value, const CodingPath &path);
uint32_t readUInt32(const llvm::json::Value &value, const CodingPath &path);
int64_t readInt64(const llvm::json::Value &value, const CodingPath &path);

/// Reads an object whose members all hold values read by `readValue`.
template <class T>
std::unordered_map<std::string, T>
readStringMap(const llvm::json::Value &value, const CodingPath &path,
              T (*readValue)(const llvm::json::Value &, const CodingPath &)) {
  const llvm::json::Object &object = readObject(value, path);
  std::unordered_map<std::string, T> result;
  result.reserve(object.size());
  for (const auto &[key, member] : object) {
    llvm::StringRef name = key;
    result.emplace(name.str(), readValue(member, path.appending(std::string_view(name.data(), name.size()))));
  }
  return result;
}

/// The case an enumeration object selects.
struct EnumerationCase {
  size_t index;                     ///< position of the case name in the list given
  std::string_view name;            ///< the case name (an element of that list)
  const llvm::json::Object &fields; ///< the case's inner object
};

/// Reads the one-member form of an enumeration: of the object's member names,
/// those found in `caseNames` are counted and the others ignored; unless
/// exactly one is found the read fails with typeMismatch and
/// DecodingError::invalidNumberOfKeysMessage at the object's path. The case's
/// value must be an object, even for a case without fields.
EnumerationCase readEnumerationCase(const llvm::json::Value &value, const CodingPath &path,
                                    std::span<const std::string_view> caseNames);

// Writing.

/// A JSON string; text that is not valid UTF-8 has its invalid sequences
/// replaced by U+FFFD so that no producer string can break the writer.
llvm::json::Value jsonString(std::string_view text);
llvm::json::ObjectKey jsonKey(std::string_view text);

inline llvm::json::Value jsonValue(const std::string &text) { return jsonString(text); }
inline llvm::json::Value jsonValue(uint64_t number) { return number; }
inline llvm::json::Value jsonValue(int64_t number) { return number; }
inline llvm::json::Value jsonValue(uint32_t number) { return number; }

/// An object with one member per map entry.
template <class Map> llvm::json::Object jsonStringMap(const Map &map) {
  llvm::json::Object object;
  for (const auto &[key, value] : map)
    object.try_emplace(jsonKey(key), jsonValue(value));
  return object;
}

/// The one-member form of an enumeration value: {caseName: fields}.
llvm::json::Value jsonEnumerationCase(std::string_view caseName, llvm::json::Object fields = {});

} // namespace TarselCommon
