#include "TarselRuntime/AttributeProvider.h"

#include "TarselRuntime/ProgramFileError.h"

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
  return string->value()->str();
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
    if (entryName && entryName->string_view() == name)
      return Attribute(program_, entry->value());
  }
  return std::nullopt;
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
