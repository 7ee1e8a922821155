#include "TarselRuntime/Program/AttributeProvider.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Program/SymbolName.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace TarselRuntime {

using QUIB_FB::QUIB_FB_Attribute;

namespace {

[[noreturn]] void refuse(std::string text) { throw ProgramFileError::malformed(std::move(text)); }

} // namespace

// --- Attribute ------------------------------------------------------------------

Attribute::Attribute(std::shared_ptr<const Zulk::Program> program, uint32_t index)
    : program_(std::move(program)), index_(index), ref_(program_->attribute(index)) {}

std::optional<std::string> Attribute::stringValue() const {
  const auto *string = ref_.as<QUIB_FB::QUIB_FB_StringAttr>();
  if (!string || !string->value())
    return std::nullopt;
  const std::string_view text = string->value()->string_view();
  if (!isValidUTF8(text))
    return std::nullopt;
  return std::string(text);
}

std::optional<int64_t> Attribute::integerValue() const {
  const auto *integer = ref_.as<QUIB_FB::QUIB_FB_IntegerAttr>();
  if (!integer)
    return std::nullopt;
  return integer->value();
}

std::optional<CompositeAttribute> Attribute::compositeValue() const {
  const auto *composite = ref_.as<QUIB_FB::QUIB_FB_CompositeAttr>();
  if (!composite)
    return std::nullopt;
  if (!composite->elements())
    refuse("Corrupted program file: composite attribute " + std::to_string(index_) + " has no elements.");
  return CompositeAttribute(program_, *composite);
}

std::optional<AttributeProvider> Attribute::dictionaryValue() const {
  const auto *dictionary = ref_.as<QUIB_FB::QUIB_FB_DictionaryAttr>();
  if (!dictionary)
    return std::nullopt;
  if (!dictionary->entries())
    refuse("Corrupted program file: dictionary attribute " + std::to_string(index_) + " has no entries.");
  return AttributeProvider(program_, *dictionary);
}

std::optional<float> Attribute::floatValue() const {
  const auto *number = ref_.as<QUIB_FB::QUIB_FB_FloatAttr>();
  if (!number)
    return std::nullopt;
  // Rounds to nearest; values beyond the float range become infinities.
  return static_cast<float>(number->value());
}

std::optional<std::span<const uint8_t>> Attribute::arrayValue() const {
  const auto *array = ref_.as<QUIB_FB::QUIB_FB_ArrayAttr>();
  if (!array)
    return std::nullopt;
  if (!array->data())
    return std::span<const uint8_t>();
  return std::span<const uint8_t>(array->data()->data(), array->data()->size());
}

std::optional<bool> Attribute::boolValue() const {
  if (const auto *boolean = ref_.as<QUIB_FB::QUIB_FB_BooleanAttr>()) {
    // The stored byte, not FlatBuffers' "non-zero": only its low bit counts.
    const auto *table = reinterpret_cast<const flatbuffers::Table *>(boolean);
    const uint8_t stored = table->GetField<uint8_t>(QUIB_FB::QUIB_FB_BooleanAttr::VT_VALUE, 0);
    return (stored & 1) != 0;
  }
  // Flags are also written as integers 0 and 1.
  if (const auto *integer = ref_.as<QUIB_FB::QUIB_FB_IntegerAttr>()) {
    if (integer->value() == 0)
      return false;
    if (integer->value() == 1)
      return true;
  }
  return std::nullopt;
}

// --- Owned copies -------------------------------------------------------------------

/// Copies attribute values out of the program, counting the values visited
/// against maximumOwnedAttributeWork and refusing nesting deeper than
/// maximumOwnedAttributeNestingDepth.
class OwnedAttributeReader {
public:
  /// `depth` is the level of `attribute`, 1 for the outermost value.
  std::optional<OwnedAttribute> read(const Attribute &attribute, std::size_t depth) {
    enter(depth);
    switch (attribute.kind()) {
    case QUIB_FB_Attribute::QUIB_FB_CompositeAttr: {
      const CompositeAttribute composite = *attribute.compositeValue();
      OwnedAttribute::Composite elements;
      elements.reserve(static_cast<std::size_t>(composite.count()));
      for (int64_t i = 0; i < composite.count(); ++i)
        if (std::optional<OwnedAttribute> element = read(composite.attribute(i), depth + 1))
          elements.push_back(*std::move(element));
      return OwnedAttribute(std::move(elements));
    }
    case QUIB_FB_Attribute::QUIB_FB_IntegerAttr: return OwnedAttribute(*attribute.integerValue());
    case QUIB_FB_Attribute::QUIB_FB_FloatAttr: return OwnedAttribute(*attribute.floatValue());
    case QUIB_FB_Attribute::QUIB_FB_StringAttr: {
      std::optional<std::string> text = attribute.stringValue();
      if (!text)
        return std::nullopt;
      return OwnedAttribute(*std::move(text));
    }
    case QUIB_FB_Attribute::QUIB_FB_ArrayAttr: {
      const std::span<const uint8_t> bytes = *attribute.arrayValue();
      return OwnedAttribute(OwnedAttribute::Bytes(bytes.begin(), bytes.end()));
    }
    case QUIB_FB_Attribute::QUIB_FB_DictionaryAttr:
      return OwnedAttribute(readEntries(*attribute.dictionaryValue(), depth));
    case QUIB_FB_Attribute::QUIB_FB_EnumAttr: {
      const auto *enumeration = attribute.ref_.as<QUIB_FB::QUIB_FB_EnumAttr>();
      std::string name = enumeration->valueName() ? enumeration->valueName()->str() : std::string();
      return OwnedAttribute(OwnedAttribute::Enum{enumeration->value(), std::move(name)});
    }
    case QUIB_FB_Attribute::QUIB_FB_BooleanAttr: return OwnedAttribute(*attribute.boolValue());
    case QUIB_FB_Attribute::QUIB_FB_TypeAttr:
    case QUIB_FB_Attribute::NONE: return std::nullopt;
    }
    return std::nullopt;
  }

  /// The entries of a dictionary at level `depth`; their values are one
  /// level deeper.
  OwnedAttributeDictionary readEntries(const AttributeProvider &dictionary, std::size_t depth) {
    OwnedAttributeDictionary result;
    for (const QUIB_FB::QUIB_FB_DictionaryEntry *entry : *dictionary.attributes().entries()) {
      const flatbuffers::String *key = entry ? entry->name() : nullptr;
      if (!key || !isValidUTF8(key->string_view()))
        continue;
      std::optional<OwnedAttribute> value = read(Attribute(dictionary.program(), entry->value()), depth + 1);
      if (value)
        result.insert_or_assign(key->str(), *std::move(value));
    }
    return result;
  }

  /// Counts one visit at level `depth`.
  void enter(std::size_t depth) {
    if (depth > maximumOwnedAttributeNestingDepth)
      refuse("Corrupted program file: attribute values nest more than " +
             std::to_string(maximumOwnedAttributeNestingDepth) + " levels deep.");
    if (++work_ > maximumOwnedAttributeWork)
      refuse("Corrupted program file: copying an attribute would visit more than " +
             std::to_string(maximumOwnedAttributeWork) + " values.");
  }

private:
  std::size_t work_ = 0;
};

std::optional<OwnedAttribute> Attribute::ownedValue() const { return OwnedAttributeReader().read(*this, 1); }

// --- CompositeAttribute -----------------------------------------------------------

Attribute CompositeAttribute::attribute(int64_t position) const {
  if (position < 0 || position >= count())
    throw std::out_of_range("Composite attribute position " + std::to_string(position) + " is outside 0..<" +
                            std::to_string(count()) + ".");
  return Attribute(program_, compositeAttr_->elements()->Get(static_cast<flatbuffers::uoffset_t>(position)));
}

// --- AttributeProvider ------------------------------------------------------------

std::optional<AttributeProvider> AttributeProvider::atAttribute(std::shared_ptr<const Zulk::Program> program,
                                                                uint32_t index) {
  return Attribute(std::move(program), index).dictionaryValue();
}

std::optional<AttributeProvider> AttributeProvider::atAttribute(const Zulk::Program &program,
                                                                uint32_t index) {
  return atAttribute(std::make_shared<const Zulk::Program>(program), index);
}

std::optional<AttributeProvider> AttributeProvider::ofSymbol(std::shared_ptr<const Zulk::Program> program,
                                                             uint32_t symbolIndex) {
  const uint32_t dictionary = program->symbol(symbolIndex).attributes();
  return atAttribute(std::move(program), dictionary);
}

std::optional<AttributeProvider> AttributeProvider::ofSymbol(const Zulk::Program &program,
                                                             uint32_t symbolIndex) {
  return ofSymbol(std::make_shared<const Zulk::Program>(program), symbolIndex);
}

std::optional<Attribute> AttributeProvider::attribute(std::string_view name) const {
  for (const QUIB_FB::QUIB_FB_DictionaryEntry *entry : *attributes_->entries()) {
    const flatbuffers::String *entryName = entry ? entry->name() : nullptr;
    // A key that is not valid UTF-8 names nothing.
    if (entryName && entryName->string_view() == name && isValidUTF8(name))
      return Attribute(program_, entry->value());
  }
  return std::nullopt;
}

OwnedAttributeDictionary AttributeProvider::extractAll() const {
  OwnedAttributeReader reader;
  reader.enter(1);
  return reader.readEntries(*this, 1);
}

// --- Location dictionaries ----------------------------------------------------------

namespace {

/// Reads one location dictionary and the dictionaries nested in it. Keeps
/// the dictionaries being read (to refuse one that contains itself) and the
/// work done so far (to bound trees of shared dictionaries).
class LocationReader {
public:
  Location read(const AttributeProvider &dictionary) {
    const QUIB_FB::QUIB_FB_DictionaryAttr *table = &dictionary.attributes();
    if (std::find(open_.begin(), open_.end(), table) != open_.end())
      refuse("Corrupted program file: a location dictionary contains itself.");
    if (open_.size() >= maximumLocationNestingDepth)
      refuse("Corrupted program file: location dictionaries nest deeper than " +
             std::to_string(maximumLocationNestingDepth) + " levels.");
    charge(std::max<std::size_t>(1, table->entries()->size()));

    open_.push_back(table);
    Location location = readKind(dictionary);
    open_.pop_back();
    return location;
  }

private:
  void charge(std::size_t work) {
    work_ += work;
    if (work_ > maximumLocationReadWork)
      refuse("Corrupted program file: a location's dictionaries hold more than " +
             std::to_string(maximumLocationReadWork) + " entries and elements.");
  }

  static std::optional<std::string> stringEntry(const AttributeProvider &dictionary, std::string_view name) {
    std::optional<Attribute> attribute = dictionary.attribute(name);
    return attribute ? attribute->stringValue() : std::nullopt;
  }
  static std::optional<int64_t> integerEntry(const AttributeProvider &dictionary, std::string_view name) {
    std::optional<Attribute> attribute = dictionary.attribute(name);
    return attribute ? attribute->integerValue() : std::nullopt;
  }
  static std::optional<AttributeProvider> dictionaryEntry(const AttributeProvider &dictionary,
                                                          std::string_view name) {
    std::optional<Attribute> attribute = dictionary.attribute(name);
    return attribute ? attribute->dictionaryValue() : std::nullopt;
  }
  static std::optional<CompositeAttribute> compositeEntry(const AttributeProvider &dictionary,
                                                          std::string_view name) {
    std::optional<Attribute> attribute = dictionary.attribute(name);
    return attribute ? attribute->compositeValue() : std::nullopt;
  }

  static Location opIDOrUnknown(const AttributeProvider &dictionary) {
    if (std::optional<int64_t> opID = integerEntry(dictionary, "op_id"))
      return Location::opID(OpIDLocation{*opID});
    return Location::unknown();
  }

  Location readKind(const AttributeProvider &dictionary) {
    std::optional<Attribute> typeEntry = dictionary.attribute("location_type");
    // The writer stores an operation-identifier location as a dictionary
    // holding only "op_id", without a type.
    if (!typeEntry)
      return opIDOrUnknown(dictionary);
    std::optional<std::string> type = typeEntry->stringValue();
    if (!type)
      return Location::unknown();
    if (*type == "FileLineCol")
      return readFile(dictionary);
    if (*type == "NameLoc")
      return readNamed(dictionary);
    if (*type == "Fused")
      return readFused(dictionary);
    if (*type == "CallSiteLoc")
      return readCall(dictionary);
    return opIDOrUnknown(dictionary);
  }

  static Location readFile(const AttributeProvider &dictionary) {
    std::optional<std::string> fileName = stringEntry(dictionary, "filename");
    if (!fileName)
      return Location::unknown();
    std::optional<int64_t> line = integerEntry(dictionary, "line");
    if (!line)
      return Location::unknown();
    std::optional<int64_t> column = integerEntry(dictionary, "column");
    if (!column)
      return Location::unknown();
    return Location::file(FileLocation{std::move(*fileName), *line, *column, std::nullopt, std::nullopt});
  }

  Location readNamed(const AttributeProvider &dictionary) {
    std::optional<std::string> name = stringEntry(dictionary, "name");
    if (!name)
      return Location::unknown();
    std::optional<Location> subLocation;
    if (std::optional<CompositeAttribute> child = compositeEntry(dictionary, "named_child_loc");
        child && child->count() > 0) {
      if (std::optional<AttributeProvider> childDictionary = child->attribute(0).dictionaryValue())
        subLocation = read(*childDictionary);
    }
    return Location::named(NamedLocation{std::move(*name), std::move(subLocation)});
  }

  Location readFused(const AttributeProvider &dictionary) {
    FusedLocation fused;
    if (std::optional<CompositeAttribute> elements = compositeEntry(dictionary, "sub_locations")) {
      charge(static_cast<std::size_t>(elements->count()));
      for (int64_t position = 0; position < elements->count(); ++position) {
        if (std::optional<AttributeProvider> element = elements->attribute(position).dictionaryValue())
          fused.subLocations.push_back(read(*element));
      }
    }
    return Location::fused(std::move(fused));
  }

  Location readCall(const AttributeProvider &dictionary) {
    std::optional<AttributeProvider> calleeDictionary = dictionaryEntry(dictionary, "callee");
    if (!calleeDictionary)
      return Location::unknown();
    CallSiteLocation call;
    call.callee = read(*calleeDictionary);
    if (std::optional<AttributeProvider> callerDictionary = dictionaryEntry(dictionary, "caller"))
      call.caller = read(*callerDictionary);
    return Location::call(std::move(call));
  }

  std::vector<const QUIB_FB::QUIB_FB_DictionaryAttr *> open_;
  std::size_t work_ = 0;
};

} // namespace

Location AttributeProvider::location() const { return LocationReader().read(*this); }

} // namespace TarselRuntime
