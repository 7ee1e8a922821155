//===- MetadataValue.h - metadata values as the debug-info file holds them -*- C++ -*-===//
//
// A metadata value of a debug location can be spelled by several attribute
// kinds (builtin or `aicode` serialization attributes); the debug-info file
// knows five: unsigned 64-bit integers, strings, dictionaries sorted by key,
// arrays, and values of any other kind, stored without content.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_SERIALIZATION_METADATAVALUE_H
#define TARSEL_COMPILER_SERIALIZATION_METADATAVALUE_H

#include "mlir/IR/Attributes.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <string>
#include <utility>

namespace mlir::tarsel {

/// What a metadata value is, whatever attribute spells it.
struct MetadataValueView {
  enum class Kind { integer, string, dictionary, array, unsupported };

  Kind kind = Kind::unsupported;
  /// An integer's low 64 bits (sign-extended when the integer is signed).
  uint64_t integer = 0;
  /// A string's text, up to its first NUL character.
  llvm::StringRef string;
  /// A dictionary's entries sorted by key; of entries that repeat a key the
  /// last one counts.
  llvm::SmallVector<std::pair<llvm::StringRef, Attribute>> entries;
  llvm::SmallVector<Attribute> elements;
};

/// Views a builtin integer, string, dictionary or array attribute, or a
/// `serialization.integer`, `.string`, `.dictionary` (its entries that have
/// a parameter, by their first parameter) or `.array`; every other value is
/// `unsupported`.
MetadataValueView viewMetadataValue(Attribute value);

/// The text of `text` up to its first NUL character, as the file stores it.
llvm::StringRef textBeforeNul(llvm::StringRef text);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_SERIALIZATION_METADATAVALUE_H
