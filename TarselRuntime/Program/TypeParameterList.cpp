#include "TarselRuntime/Program/TypeParameterList.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <cstring>

namespace TarselRuntime {

using QUIB_FB::QUIB_FB_Attribute;

namespace {

std::string attributeKindName(QUIB_FB_Attribute kind) {
  switch (kind) {
  case QUIB_FB_Attribute::NONE: return "an attribute without a value";
  case QUIB_FB_Attribute::QUIB_FB_CompositeAttr: return "a composite attribute";
  case QUIB_FB_Attribute::QUIB_FB_IntegerAttr: return "an integer attribute";
  case QUIB_FB_Attribute::QUIB_FB_FloatAttr: return "a float attribute";
  case QUIB_FB_Attribute::QUIB_FB_StringAttr: return "a string attribute";
  case QUIB_FB_Attribute::QUIB_FB_ArrayAttr: return "an array attribute";
  case QUIB_FB_Attribute::QUIB_FB_TypeAttr: return "a type attribute";
  case QUIB_FB_Attribute::QUIB_FB_DictionaryAttr: return "a dictionary attribute";
  case QUIB_FB_Attribute::QUIB_FB_EnumAttr: return "an enumeration attribute";
  case QUIB_FB_Attribute::QUIB_FB_BooleanAttr: return "a boolean attribute";
  }
  return "an attribute of unknown kind " + std::to_string(static_cast<unsigned>(kind));
}

/// The table of an attribute of kind T, or a refusal naming what was found.
template <class T>
const T &requireKind(const TypeParameterList &list, std::size_t position,
                     const Zulk::AttributeRef &attribute, const char *expected) {
  const T *table = attribute.as<T>();
  if (!table)
    list.failParameter(position,
                       std::string("must be ") + expected + ", found " +
                           (attribute.kind == QUIB_FB::QUIB_FB_AttributeTraits<T>::enum_value
                                ? std::string("one without its table")
                                : attributeKindName(attribute.kind)) +
                           ".");
  return *table;
}

} // namespace

TypeParameterList::TypeParameterList(const Zulk::Program &program, uint32_t typeIndex,
                                     std::string_view kindName)
    : program_(program), typeIndex_(typeIndex), kindName_(kindName) {
  listAttributeIndex_ = program.type(typeIndex).attributes();
  Zulk::AttributeRef list = program.attribute(listAttributeIndex_);
  list_ = list.as<QUIB_FB::QUIB_FB_CompositeAttr>();
  if (!list_)
    fail("its parameter list (attribute " + std::to_string(listAttributeIndex_) +
         ") must be a composite attribute, found " + attributeKindName(list.kind) + ".");
  size_ = list_->elements() ? list_->elements()->size() : 0;
}

void TypeParameterList::fail(const std::string &problem) const {
  throw ProgramFileError::malformed("Malformed " + kindName_ + " type (type entry " +
                                    std::to_string(typeIndex_) + "): " + problem);
}

void TypeParameterList::failParameter(std::size_t position, const std::string &problem) const {
  fail("parameter " + std::to_string(position) + " " + problem);
}

uint32_t TypeParameterList::attributeIndex(std::size_t position) const {
  if (position >= size_)
    fail("parameter " + std::to_string(position) + " is missing; the list has " +
         std::to_string(size_) + " parameters.");
  return list_->elements()->Get(static_cast<flatbuffers::uoffset_t>(position));
}

int64_t TypeParameterList::integer(std::size_t position) const {
  Zulk::AttributeRef attribute = program_.attribute(attributeIndex(position));
  return requireKind<QUIB_FB::QUIB_FB_IntegerAttr>(*this, position, attribute,
                                                   "an integer attribute")
      .value();
}

std::string_view TypeParameterList::string(std::size_t position) const {
  Zulk::AttributeRef attribute = program_.attribute(attributeIndex(position));
  const auto &table =
      requireKind<QUIB_FB::QUIB_FB_StringAttr>(*this, position, attribute, "a string attribute");
  if (!table.value())
    return {};
  // Texts end at their first zero byte.
  return std::string_view(table.value()->c_str());
}

std::vector<int64_t> TypeParameterList::int32Array(std::size_t position) const {
  return integerArray(position, sizeof(int32_t));
}

std::vector<int64_t> TypeParameterList::int64Array(std::size_t position) const {
  return integerArray(position, sizeof(int64_t));
}

std::vector<int64_t> TypeParameterList::integerArray(std::size_t position,
                                                     std::size_t elementSize) const {
  Zulk::AttributeRef attribute = program_.attribute(attributeIndex(position));
  const char *expected = elementSize == 4 ? "an array attribute of 32-bit integers"
                                          : "an array attribute of 64-bit integers";
  const auto &table = requireKind<QUIB_FB::QUIB_FB_ArrayAttr>(*this, position, attribute, expected);
  const auto *data = table.data();
  if (!data || data->size() == 0)
    return {};
  const std::size_t byteCount = data->size();
  const std::string bits = std::to_string(elementSize * 8);
  if (byteCount % elementSize != 0)
    failParameter(position, "holds " + std::to_string(byteCount) +
                                " bytes, not a whole number of " + bits + "-bit integers.");
  // Arrays are written at positions aligned to their element size within
  // the file; the file's start is page-aligned when mapped, so this is the
  // alignment in memory as well.
  const auto *fileStart = program_.flatbufferProgram().zulkBytes.data();
  const auto offset =
      reinterpret_cast<std::uintptr_t>(data->data()) - reinterpret_cast<std::uintptr_t>(fileStart);
  if (offset % elementSize != 0)
    failParameter(position, "holds " + bits + "-bit integers that are not aligned to " +
                                std::to_string(elementSize) + " bytes.");
  std::vector<int64_t> values(byteCount / elementSize);
  const uint8_t *bytes = data->data();
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (elementSize == 4) {
      int32_t v;
      std::memcpy(&v, bytes + i * 4, 4);
      values[i] = v;
    } else {
      std::memcpy(&values[i], bytes + i * 8, 8);
    }
  }
  return values;
}

uint32_t TypeParameterList::typeReference(std::size_t position) const {
  Zulk::AttributeRef attribute = program_.attribute(attributeIndex(position));
  uint32_t type =
      requireKind<QUIB_FB::QUIB_FB_TypeAttr>(*this, position, attribute, "a type attribute").type();
  if (type >= program_.typeCount())
    failParameter(position, "refers to type entry " + std::to_string(type) +
                                ", but the program has " + std::to_string(program_.typeCount()) +
                                " types.");
  return type;
}

} // namespace TarselRuntime
