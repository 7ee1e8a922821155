#pragma once
// Read access to the attribute values of a loaded program: one dictionary
// attribute (AttributeProvider), one value of any kind (Attribute) and one
// list of values (CompositeAttribute); and the reading of a location
// dictionary into a Location.
//
// All three hold the program they read, so they stay valid on their own;
// copies share it. Indices read from the file are range-checked: an index
// outside the attribute vector, an unknown value kind or a value table that
// lacks its always-written vector is refused with ProgramFileError::malformed.

#include "TarselRuntime/Program/Location.h"
#include "TarselRuntime/Program/OwnedAttribute.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace TarselRuntime {

/// The most entries and list elements that reading one location may visit,
/// over all its nested dictionaries. Dictionaries may be shared by several
/// parents, so a small file can describe a huge tree; the budget keeps such
/// a file from taking unbounded time and memory.
inline constexpr std::size_t maximumLocationReadWork = std::size_t{1} << 18;

/// The deepest nesting of composites and dictionaries that copying an
/// attribute into an OwnedAttribute accepts (a value without nested values
/// is one level). Attribute values refer to each other by index, so a file
/// can make a value contain itself; the bound stops that.
inline constexpr std::size_t maximumOwnedAttributeNestingDepth = 64;
/// The most values that copying one attribute (or one dictionary) into
/// owned values may visit. Values may be shared by several parents, so a
/// small file can describe a huge tree; the budget keeps such a file from
/// taking unbounded time and memory.
inline constexpr std::size_t maximumOwnedAttributeWork = std::size_t{1} << 20;

class AttributeProvider;
class CompositeAttribute;

/// One attribute value of a program: its index among the symbol table's
/// attribute values, and its kind.
class Attribute {
public:
  /// The value at `index`. Refuses an index out of range or an unknown kind.
  Attribute(std::shared_ptr<const Zulk::Program> program, uint32_t index);

  uint32_t index() const noexcept { return index_; }
  QUIB_FB::QUIB_FB_Attribute kind() const noexcept { return ref_.kind; }
  const std::shared_ptr<const Zulk::Program> &program() const noexcept { return program_; }

  /// The text of a string value; nothing for another kind, when no text is
  /// stored, or when the text is not valid UTF-8.
  std::optional<std::string> stringValue() const;
  /// The value of an integer; a stored integer without its value reads as
  /// 0. Nothing for another kind.
  std::optional<int64_t> integerValue() const;
  /// A composite's elements; nothing for another kind. Refuses a composite
  /// without its element vector.
  std::optional<CompositeAttribute> compositeValue() const;
  /// A dictionary, sharing the program; nothing for another kind. Refuses a
  /// dictionary without its entry vector.
  std::optional<AttributeProvider> dictionaryValue() const;
  /// A float's value rounded to the nearest 32-bit float; a stored float
  /// without its value reads as 0. Nothing for another kind.
  std::optional<float> floatValue() const;
  /// The stored bytes of an array value (empty when none are stored),
  /// viewing the program's memory. Nothing for another kind.
  std::optional<std::span<const uint8_t>> arrayValue() const;
  /// A boolean: true when the low bit of its stored byte is set (a stored
  /// boolean without its byte reads as false). Program writers also store
  /// flags as integers, so an integer 0 or 1 reads as false or true; any
  /// other integer, and every other kind, gives nothing.
  std::optional<bool> boolValue() const;

  /// The value copied out of the program: composites and dictionaries with
  /// their nested values (members without an owned form left out), enums
  /// with value and name. Nothing for the kinds none and type, and for a
  /// string that is not valid UTF-8. Refuses (ProgramFileError::malformed)
  /// nesting deeper than maximumOwnedAttributeNestingDepth and a copy that
  /// would visit more than maximumOwnedAttributeWork values.
  std::optional<OwnedAttribute> ownedValue() const;

private:
  friend class AttributeProvider;
  friend class OwnedAttributeReader;

  std::shared_ptr<const Zulk::Program> program_;
  uint32_t index_;
  Zulk::AttributeRef ref_;
};

/// A list of attribute values.
class CompositeAttribute {
public:
  const QUIB_FB::QUIB_FB_CompositeAttr &compositeAttr() const noexcept { return *compositeAttr_; }

  /// The number of elements.
  int64_t count() const noexcept { return static_cast<int64_t>(compositeAttr_->elements()->size()); }
  /// Element `position`, 0 <= position < count(); a position outside that
  /// range throws std::out_of_range. Refuses an element index outside the
  /// attribute vector.
  Attribute attribute(int64_t position) const;

private:
  friend class Attribute;
  CompositeAttribute(std::shared_ptr<const Zulk::Program> program,
                     const QUIB_FB::QUIB_FB_CompositeAttr &compositeAttr)
      : program_(std::move(program)), compositeAttr_(&compositeAttr) {}

  std::shared_ptr<const Zulk::Program> program_;
  const QUIB_FB::QUIB_FB_CompositeAttr *compositeAttr_;
};

/// One dictionary attribute of a program.
class AttributeProvider {
public:
  /// The dictionary at attribute index `index`; nothing when that value is
  /// not a dictionary. Refuses a bad index or kind.
  static std::optional<AttributeProvider> atAttribute(std::shared_ptr<const Zulk::Program> program,
                                                      uint32_t index);
  static std::optional<AttributeProvider> atAttribute(const Zulk::Program &program, uint32_t index);
  /// The attribute dictionary of symbol `symbolIndex`; nothing when the
  /// symbol's attribute is not a dictionary. Refuses a bad symbol index.
  static std::optional<AttributeProvider> ofSymbol(std::shared_ptr<const Zulk::Program> program,
                                                   uint32_t symbolIndex);
  static std::optional<AttributeProvider> ofSymbol(const Zulk::Program &program, uint32_t symbolIndex);

  const QUIB_FB::QUIB_FB_DictionaryAttr &attributes() const noexcept { return *attributes_; }
  const std::shared_ptr<const Zulk::Program> &program() const noexcept { return program_; }

  /// The value of the first entry, in stored order, whose name is `name`;
  /// entries without a name or whose name is not valid UTF-8 are passed
  /// over. Nothing when none matches. Refuses a matching entry whose value
  /// index is out of range.
  std::optional<Attribute> attribute(std::string_view name) const;

  /// The number of entries.
  int64_t count() const noexcept { return static_cast<int64_t>(attributes_->entries()->size()); }

  /// Every entry copied out of the program (Attribute::ownedValue), by key.
  /// Entries without a name or whose name is not valid UTF-8, and values
  /// without an owned form, are left out; a later entry with the same name
  /// replaces an earlier one. Refuses what ownedValue refuses, the limits
  /// counting over the whole dictionary.
  OwnedAttributeDictionary extractAll() const;

  /// Reads this dictionary as a location dictionary. Whatever does not
  /// describe a location gives `unknown` (or leaves a nested part out, or
  /// makes it `unknown`); every location read has empty metadata. A
  /// dictionary without "location_type" whose "op_id" is an integer is the
  /// writer's form of an operation-identifier location and gives `opID`.
  ///
  /// Refuses, with ProgramFileError::malformed, a dictionary that contains
  /// itself, dictionaries nested deeper than maximumLocationNestingDepth, a
  /// read that would visit more than maximumLocationReadWork entries and
  /// elements, and malformed attribute storage.
  Location location() const;

private:
  friend class Attribute;
  friend class OwnedAttributeReader;
  AttributeProvider(std::shared_ptr<const Zulk::Program> program,
                    const QUIB_FB::QUIB_FB_DictionaryAttr &attributes)
      : program_(std::move(program)), attributes_(&attributes) {}

  std::shared_ptr<const Zulk::Program> program_;
  const QUIB_FB::QUIB_FB_DictionaryAttr *attributes_;
};

} // namespace TarselRuntime
