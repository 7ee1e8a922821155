//===- AICodeDialect.cpp - the versioned serialization dialect ------------===//

#include "compiler/dialects/aicode/AICodeDialect.h"

using namespace mlir;
using namespace AICode;

#include "compiler/dialects/aicode/AICodeDialect.cpp.inc"

void AICodeDialect::initialize() { registerAttributes(); }

// No type is registered yet: every mnemonic is unknown.
Type AICodeDialect::parseType(DialectAsmParser &parser) const {
  SMLoc mnemonicLoc = parser.getCurrentLocation();
  StringRef mnemonic;
  if (parser.parseKeyword(&mnemonic))
    return {};
  parser.emitError(mnemonicLoc) << "unknown  type `" << mnemonic << "` in dialect `"
                                << getNamespace() << "`";
  return {};
}

void AICodeDialect::printType(Type, DialectAsmPrinter &) const {}
