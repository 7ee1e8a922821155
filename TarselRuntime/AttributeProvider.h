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

#include "TarselRuntime/Location.h"
#include "TarselRuntime/ZulkProgram.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TarselRuntime {

/// The most entries and list elements that reading one location may visit,
/// over all its nested dictionaries. Dictionaries may be shared by several
/// parents, so a small file can describe a huge tree; the budget keeps such
/// a file from taking unbounded time and memory.
inline constexpr std::size_t maximumLocationReadWork = std::size_t{1} << 18;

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

  /// The text of a string value; nothing for another kind or when no text
  /// is stored.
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

private:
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
  /// entries without a name are passed over. Nothing when none matches.
  /// Refuses a matching entry whose value index is out of range.
  std::optional<Attribute> attribute(std::string_view name) const;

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
  AttributeProvider(std::shared_ptr<const Zulk::Program> program,
                    const QUIB_FB::QUIB_FB_DictionaryAttr &attributes)
      : program_(std::move(program)), attributes_(&attributes) {}

  std::shared_ptr<const Zulk::Program> program_;
  const QUIB_FB::QUIB_FB_DictionaryAttr *attributes_;
};

} // namespace TarselRuntime
