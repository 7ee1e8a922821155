//===- ParamDialect.cpp - the parameter dialect ---------------------------===//

#include "compiler/dialects/param/ParamDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/DialectImplementation.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::param;

#include "compiler/dialects/param/ParamDialect.cpp.inc"

void ParamDialect::initialize() {
  registerAttributes();
  registerTypes();
}
