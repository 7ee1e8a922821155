//===- TorchImportAttributes.cpp - stack traces of imported ops -----------===//

#include "compiler/dialects/torchimport/TorchImportDialect.h"

#include "mlir/IR/Builders.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::TorchImport;

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/torchimport/TorchImportAttrs.cpp.inc"

LogicalResult TorchImport_StackTraceAttr::verify(function_ref<InFlightDiagnostic()> emitError,
                                                 ArrayRef<StringAttr> stackTrace) {
  if (stackTrace.empty())
    return emitError() << "stack trace must not be empty";
  return success();
}

void TorchImportDialect::registerAttributes() {
  addAttributes<
#define GET_ATTRDEF_LIST
#include "compiler/dialects/torchimport/TorchImportAttrs.cpp.inc"
      >();
}
