#pragma once
// A free value of the package creator's metadata: text, integer, number,
// boolean, list or map. Values of different cases never compare equal, so
// integer 1 and number 1.0 differ.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace TarselAsset {

class CreatorDefinedValue {
public:
  using Array = std::vector<CreatorDefinedValue>;
  using Dictionary = std::map<std::string, CreatorDefinedValue>;

  /// The cases in tag order.
  enum class Case : uint8_t { string, integer, number, boolean, array, dictionary };

  CreatorDefinedValue(std::string value) : storage_(std::move(value)) {}
  CreatorDefinedValue(const char *value) : storage_(std::string(value)) {}
  CreatorDefinedValue(int64_t value) : storage_(value) {}
  CreatorDefinedValue(int value) : storage_(int64_t(value)) {}
  CreatorDefinedValue(double value) : storage_(value) {}
  CreatorDefinedValue(bool value) : storage_(value) {}
  CreatorDefinedValue(Array value) : storage_(std::move(value)) {}
  CreatorDefinedValue(Dictionary value) : storage_(std::move(value)) {}
  /// Values from list and key/value-list literals:
  /// `array({1, "a", true})`, `dictionary({{"key", 1.5}})`.
  static CreatorDefinedValue array(std::initializer_list<CreatorDefinedValue> elements) {
    return CreatorDefinedValue(Array(elements));
  }
  static CreatorDefinedValue
  dictionary(std::initializer_list<std::pair<const std::string, CreatorDefinedValue>> entries) {
    return CreatorDefinedValue(Dictionary(entries));
  }

  Case valueCase() const { return Case(storage_.index()); }

  /// The payload when the value holds that case, else null.
  const std::string *asString() const { return std::get_if<std::string>(&storage_); }
  const int64_t *asInteger() const { return std::get_if<int64_t>(&storage_); }
  const double *asNumber() const { return std::get_if<double>(&storage_); }
  const bool *asBool() const { return std::get_if<bool>(&storage_); }
  const Array *asArray() const { return std::get_if<Array>(&storage_); }
  const Dictionary *asDictionary() const { return std::get_if<Dictionary>(&storage_); }

  /// The text form: strings unquoted, numbers in their shortest form that
  /// reads back, lists as "[a, b]", maps as "["key": value]" with quoted,
  /// escaped keys ("[:]" when empty).
  std::string description() const;

  /// Same case and equal payloads.
  friend bool operator==(const CreatorDefinedValue &, const CreatorDefinedValue &) = default;

  /// Consistent with ==: equal values hash equally.
  std::size_t hash() const;

private:
  std::variant<std::string, int64_t, double, bool, Array, Dictionary> storage_;
};

} // namespace TarselAsset

template <> struct std::hash<TarselAsset::CreatorDefinedValue> {
  std::size_t operator()(const TarselAsset::CreatorDefinedValue &value) const { return value.hash(); }
};
