//===- DebugInfoDialect.cpp - the debug-info dialect ----------------------===//

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

using namespace mlir;
using namespace mlir::QUIB::DebugInfo;

#include "compiler/dialects/debuginfo/DebugInfoDialect.cpp.inc"

void DebugInfoDialect::initialize() {
  addOperations<
#define GET_OP_LIST
#include "compiler/dialects/debuginfo/DebugInfoOps.cpp.inc"
      >();
  registerAttributes();
  registerBuiltinModels();
  registerTypes();
  registerBytecodeInterface();
}
