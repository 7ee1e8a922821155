//===- DebugInfoSyntax.h - parameter syntax of the debug-info dialect -*- C++ -*-===//
//
// Printers and parsers of the parameters whose text the declarative formats
// cannot say on their own: flag sets, DWARF tags and encodings, composite
// elements and nested locations. The generated attribute and type parsers
// call them.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFOSYNTAX_H
#define TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFOSYNTAX_H

#include "compiler/dialects/debuginfo/FieldSyntax.h"

#include "mlir/IR/OpImplementation.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

#include <string>

namespace mlir::QUIB::DebugInfo {

class LocationAttr;

/// The dialect's own tag for tensors, inside DWARF's range of user tags.
inline constexpr unsigned kTensorTypeTag = 0xC000;
inline constexpr llvm::StringLiteral kTensorTypeTagName = "DW_TAG_ORVEL_tensor_type";

/// A DWARF tag by its `DW_TAG_` keyword. A number that has no name is
/// written `DW_TAG_unknown_` and its hexadecimal digits.
FailureOr<unsigned> parseDwarfTag(AsmParser &parser);
void printDwarfTag(AsmPrinter &printer, unsigned tag);

/// A DWARF base-type encoding by its `DW_ATE_` keyword. A number that has
/// no name is written `DW_ATE_unknown_` and its hexadecimal digits.
FailureOr<unsigned> parseDwarfEncoding(AsmParser &parser);
void printDwarfEncoding(AsmPrinter &printer, unsigned encoding);

/// The elements of a composite type: attributes separated by ",", none at
/// all when the list ends directly.
FailureOr<llvm::SmallVector<Attribute>> parseCompositeElements(AsmParser &parser);

/// A debug location nested in another (alias, full or bare form), and a
/// non-empty ","-separated list of them; both count towards the nesting
/// bound of the dialect's parsers.
FailureOr<LocationAttr> parseNestedLocation(AsmParser &parser);
FailureOr<llvm::SmallVector<LocationAttr>> parseNestedLocationList(AsmParser &parser);

} // namespace mlir::QUIB::DebugInfo

#endif // TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFOSYNTAX_H
