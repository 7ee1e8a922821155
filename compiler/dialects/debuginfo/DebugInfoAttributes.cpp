//===- DebugInfoAttributes.cpp - attributes of the debug-info dialect -----===//

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"
#include "compiler/dialects/debuginfo/ParseNesting.h"

#include "mlir/IR/Builders.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/TypeSwitch.h"
#include "llvm/Support/Path.h"

using namespace mlir;
using namespace mlir::QUIB::DebugInfo;

#include "compiler/dialects/debuginfo/DebugInfoEnums.cpp.inc"

#include "compiler/dialects/debuginfo/DebugInfoAttrInterfaces.cpp.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/debuginfo/DebugInfoAttrs.cpp.inc"

void DebugInfoDialect::registerAttributes() {
  addAttributes<
#define GET_ATTRDEF_LIST
#include "compiler/dialects/debuginfo/DebugInfoAttrs.cpp.inc"
      >();
}

Attribute DebugInfoDialect::parseAttribute(DialectAsmParser &parser, Type type) const {
  return parseByMnemonicNested<Attribute>(
      parser, "unknown attribute ", getNamespace(), [&](StringRef *mnemonic, Attribute &attr) {
        return generatedAttributeParser(parser, mnemonic, type, attr);
      });
}

void DebugInfoDialect::printAttribute(Attribute attr, DialectAsmPrinter &printer) const {
  (void)generatedAttributePrinter(attr, printer);
}

//===----------------------------------------------------------------------===//
// Files and scopes
//===----------------------------------------------------------------------===//

std::string FileAttr::getPath() const {
  StringRef directory = getDirectory();
  StringRef filename = getFilename();
  if (directory.empty() || llvm::sys::path::is_absolute(filename))
    return filename.str();
  llvm::SmallString<128> path(directory);
  llvm::sys::path::append(path, filename);
  return std::string(path);
}

std::string CompileUnitAttr::getMainFilePath() const { return getFile().getPath(); }

llvm::SmallVector<std::string> CompileUnitAttr::getAllFilePaths() const {
  return llvm::map_to_vector(getAllFiles(), [](FileAttr file) { return file.getPath(); });
}

std::string CompileUnitAttr::getScopeFilePath() const { return getMainFilePath(); }

std::string SubprogramAttr::getScopeFilePath() const { return getFile().getPath(); }

LogicalResult SubprogramAttr::verify(function_ref<InFlightDiagnostic()> emitError, Type,
                                     Attribute compileUnit, FileAttr, StringRef, StringRef,
                                     SubprogramFlags) {
  if (isa_and_present<SymbolRefAttr, ScopeAttrInterface>(compileUnit))
    return success();
  return emitError() << "expected the scope to be a symbol ref or inlined scope";
}
