#include "TarselRuntime/Kernels/Shape/ShapeParameters.h"

#include "TarselRuntime/Support/TarselError.h"

#include <cstring>
#include <string>

namespace TarselRuntime::Shape {

namespace {

template <class T> int64_t entryAt(const std::byte *start, int64_t offset) {
  T value;
  std::memcpy(&value, start + offset * int64_t(sizeof(T)), sizeof(T));
  return static_cast<int64_t>(value);
}

} // namespace

bool isShapeEntryType(ScalarType type) {
  return type == ScalarType::int16 || type == ScalarType::int32 || type == ScalarType::uint16 ||
         type == ScalarType::uint32;
}

std::vector<int64_t> readIntegerEntries(const NDArrayRawView &parameter, int64_t count) {
  const ScalarType type = parameter.scalarType();
  if (!isShapeEntryType(type))
    throw TarselError::invalidValue("Shape entries cannot be read from " + std::string(TarselNumerics::name(type)));
  if (count < 0 || count > parameter.scalarCount())
    throw TarselError::invalidValue("Cannot read " + std::to_string(count) + " entries from a parameter of " +
                                    std::to_string(parameter.scalarCount()) + " elements");
  std::vector<int64_t> entries;
  entries.reserve(std::size_t(count));
  const std::byte *start = parameter._view().startAddress();
  ElementOffsetSequence offsets = parameter.offsetIterator();
  int64_t offset = 0;
  while (std::ssize(entries) < count && offsets.advance(offset)) {
    switch (type) {
    case ScalarType::int16: entries.push_back(entryAt<int16_t>(start, offset)); break;
    case ScalarType::uint16: entries.push_back(entryAt<uint16_t>(start, offset)); break;
    case ScalarType::int32: entries.push_back(entryAt<int32_t>(start, offset)); break;
    default: entries.push_back(entryAt<uint32_t>(start, offset)); break;
    }
  }
  return entries;
}

} // namespace TarselRuntime::Shape
