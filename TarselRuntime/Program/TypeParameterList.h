#pragma once
// The parameter list of one type entry of a loaded program, read with every
// check a file from outside needs: the list's attribute index and each
// parameter's attribute index go through the program's range-checked
// lookups, each parameter's kind is checked before its table is read, and
// integer arrays must be whole numbers of elements aligned to their element
// size. Every violation throws ProgramFileError::malformed naming the type
// entry, its kind and the parameter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QUIB_FB {
struct QUIB_FB_CompositeAttr;
}

namespace TarselRuntime {

namespace Zulk {
class Program;
}

class TypeParameterList {
public:
  /// The parameter list of type entry `typeIndex`, which must be a composite
  /// attribute. `kindName` ("NDArray", "Image", ...) names the entry in
  /// messages.
  TypeParameterList(const Zulk::Program &program, uint32_t typeIndex, std::string_view kindName);

  const Zulk::Program &program() const { return program_; }
  uint32_t typeIndex() const { return typeIndex_; }
  /// The attribute index of the list itself.
  uint32_t listAttributeIndex() const { return listAttributeIndex_; }
  std::size_t size() const { return size_; }

  /// The attribute index of parameter `position`; refused past the end.
  uint32_t attributeIndex(std::size_t position) const;
  /// An integer attribute's value.
  int64_t integer(std::size_t position) const;
  /// A string attribute's text; "" when the attribute stores none.
  std::string_view string(std::size_t position) const;
  /// An array attribute of signed 32-bit integers, widened; empty when the
  /// attribute stores no data.
  std::vector<int64_t> int32Array(std::size_t position) const;
  /// An array attribute of signed 64-bit integers; empty when it stores no
  /// data.
  std::vector<int64_t> int64Array(std::size_t position) const;
  /// The type index a type attribute refers to, checked against the
  /// program's type table.
  uint32_t typeReference(std::size_t position) const;

  /// Refuses the entry: "Malformed <kind> type (type entry <i>): <problem>".
  [[noreturn]] void fail(const std::string &problem) const;
  /// As fail(), for a problem of one parameter.
  [[noreturn]] void failParameter(std::size_t position, const std::string &problem) const;

private:
  std::vector<int64_t> integerArray(std::size_t position, std::size_t elementSize) const;

  const Zulk::Program &program_;
  uint32_t typeIndex_;
  std::string kindName_;
  uint32_t listAttributeIndex_;
  const QUIB_FB::QUIB_FB_CompositeAttr *list_;
  std::size_t size_;
};

} // namespace TarselRuntime
