#pragma once
// One attribute value of a kernel's op, copied out of the program: what
// owned kernels receive in place of the program's attribute dictionary.
// Composite and dictionary values hold their members, so a value owns its
// whole tree. Program attributes of the kinds none and type have no owned
// form.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace TarselRuntime {

class OwnedAttribute {
public:
  struct Enum {
    int64_t value = 0;
    std::string name;
    friend bool operator==(const Enum &, const Enum &) = default;
  };
  using Composite = std::vector<OwnedAttribute>;
  /// Keys in text order; one value per key.
  using Dictionary = std::map<std::string, OwnedAttribute>;
  using Bytes = std::vector<uint8_t>;

  /// The cases, in declaration order.
  enum class Kind : uint8_t { float_, integer, string, bool_, array, composite, dictionary, enum_ };

  // Alternatives in the order of Kind.
  using Value = std::variant<float, int64_t, std::string, bool, Bytes, Composite, Dictionary, Enum>;

  OwnedAttribute(float value) : value_(value) {}
  OwnedAttribute(int64_t value) : value_(value) {}
  OwnedAttribute(std::string value) : value_(std::move(value)) {}
  OwnedAttribute(const char *value) : value_(std::string(value)) {}
  OwnedAttribute(bool value) : value_(value) {}
  OwnedAttribute(Bytes value) : value_(std::move(value)) {}
  OwnedAttribute(Composite value) : value_(std::move(value)) {}
  OwnedAttribute(Dictionary value) : value_(std::move(value)) {}
  OwnedAttribute(Enum value) : value_(std::move(value)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Value &value() const { return value_; }

  /// The payload of a case, or null for another case.
  const float *floatValue() const { return std::get_if<float>(&value_); }
  const int64_t *integerValue() const { return std::get_if<int64_t>(&value_); }
  const std::string *stringValue() const { return std::get_if<std::string>(&value_); }
  const bool *boolValue() const { return std::get_if<bool>(&value_); }
  const Bytes *arrayValue() const { return std::get_if<Bytes>(&value_); }
  const Composite *compositeValue() const { return std::get_if<Composite>(&value_); }
  const Dictionary *dictionaryValue() const { return std::get_if<Dictionary>(&value_); }
  const Enum *enumValue() const { return std::get_if<Enum>(&value_); }

  friend bool operator==(const OwnedAttribute &, const OwnedAttribute &) = default;

private:
  Value value_;
};

/// A symbol's attribute dictionary copied out of the program.
using OwnedAttributeDictionary = OwnedAttribute::Dictionary;

} // namespace TarselRuntime
