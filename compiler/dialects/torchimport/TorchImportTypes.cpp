//===- TorchImportTypes.cpp - the tuple type of imported graphs -----------===//

#include "compiler/dialects/torchimport/TorchImportDialect.h"

#include "mlir/IR/Builders.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::TorchImport;

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/torchimport/TorchImportTypes.cpp.inc"

/// `<` the element types separated by commas `>`; `<>` is the empty tuple.
Type TorchImport_TupleType::parse(AsmParser &parser) {
  SmallVector<Type> elementTypes;
  if (failed(parser.parseCommaSeparatedList(AsmParser::Delimiter::LessGreater, [&] {
        Type type;
        if (parser.parseType(type))
          return failure();
        elementTypes.push_back(type);
        return success();
      }))) {
    parser.emitError(parser.getCurrentLocation(),
                     "failed to parse TorchImport_TupleType parameter 'elementTypes' which is to "
                     "be a `::llvm::ArrayRef<::mlir::Type>`");
    return {};
  }
  return get(parser.getContext(), elementTypes);
}

void TorchImport_TupleType::print(AsmPrinter &printer) const {
  printer << '<';
  llvm::interleaveComma(getElementTypes(), printer);
  printer << '>';
}

void TorchImportDialect::registerTypes() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "compiler/dialects/torchimport/TorchImportTypes.cpp.inc"
      >();
}
