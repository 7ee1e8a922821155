#pragma once
// A named value attached to a source location: a key and a Metadata::Value
// (a string, an unsigned 64-bit integer, a map from string to value, a list
// of values, or nothing). Both have a text form, used inside a location's
// text, and a JSON form.

#include "TarselCommon/JSONCoding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace TarselRuntime {

/// Deepest nesting of dictionary and array values that decoding accepts.
/// Decoded values are walked recursively (text, equality, hashing), so the
/// bound keeps hostile input from exhausting the stack.
inline constexpr unsigned maximumMetadataNestingDepth = 128;

struct Metadata {
  class Value {
  public:
    using Dictionary = std::map<std::string, Value>;
    using Array = std::vector<Value>;
    struct Unit {
      friend bool operator==(const Unit &, const Unit &) = default;
    };
    using Storage = std::variant<std::string, uint64_t, Dictionary, Array, Unit>;

    /// The cases, in the order of Storage's alternatives.
    enum class Case : uint8_t { string, integer, dictionary, array, unit };

    /// The unit value.
    Value() = default;

    static Value string(std::string text) { return Value(std::in_place_index<0>, std::move(text)); }
    static Value integer(uint64_t number) { return Value(std::in_place_index<1>, number); }
    static Value dictionary(Dictionary entries) { return Value(std::in_place_index<2>, std::move(entries)); }
    static Value array(Array elements) { return Value(std::in_place_index<3>, std::move(elements)); }
    static Value unit() { return Value(); }

    const Storage &storage() const noexcept { return storage_; }
    Case valueCase() const noexcept { return static_cast<Case>(storage_.index()); }
    /// The payload of case T, or null when the value holds another case.
    template <class T> const T *getIf() const noexcept { return std::get_if<T>(&storage_); }

    /// The case's name, which is also its member name in the JSON form.
    static std::string_view caseName(Case valueCase) noexcept;

    /// The value as Metadata's text writes it: the case name and the payload
    /// in parentheses, e.g. integer(3), string("a\"b"), array([...]). A
    /// unit value, which Metadata never renders, gives "unit".
    std::string rendering() const;

    size_t hashValue() const noexcept;

    /// The one-member object form: {"<case>": {"_0": payload}} or
    /// {"unit": {}}. Throws TarselCommon::DecodingError.
    static Value fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});

    friend bool operator==(const Value &, const Value &) = default;

  private:
    template <size_t Index, class Payload>
    Value(std::in_place_index_t<Index> index, Payload &&payload)
        : storage_(index, std::forward<Payload>(payload)) {}

    Storage storage_{std::in_place_index<4>};
  };

  std::string key;
  Value value;

  /// The key alone for a unit value, otherwise key=rendering, e.g.
  /// stage=integer(3).
  std::string description() const;
  size_t hashValue() const noexcept;

  /// {"key": ..., "value": ...}. Throws TarselCommon::DecodingError.
  static Metadata fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});

  friend bool operator==(const Metadata &, const Metadata &) = default;
};

llvm::json::Value toJSON(const Metadata::Value &value);
llvm::json::Value toJSON(const Metadata &metadata);

/// An array of Metadata objects, and its reverse.
llvm::json::Value metadataListToJSON(const std::vector<Metadata> &metadata);
std::vector<Metadata> metadataListFromJSON(const llvm::json::Value &value,
                                           const TarselCommon::CodingPath &path = {});

} // namespace TarselRuntime

template <> struct std::hash<TarselRuntime::Metadata::Value> {
  size_t operator()(const TarselRuntime::Metadata::Value &value) const noexcept { return value.hashValue(); }
};
template <> struct std::hash<TarselRuntime::Metadata> {
  size_t operator()(const TarselRuntime::Metadata &metadata) const noexcept { return metadata.hashValue(); }
};
