//===- ExecDialect.h - the execution dialect --------------------*- C++ -*-===//
//
// The execution dialect `exec`: everything of ExecDialectBase.h and the op
// classes of every op family (created through ExecCreation.h), with the
// helpers of ExecOpSupport.h.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_EXEC_EXECDIALECT_H
#define TARSEL_COMPILER_DIALECTS_EXEC_EXECDIALECT_H

#include "compiler/dialects/exec/ExecDialectBase.h"
#include "compiler/dialects/exec/ExecOpSupport.h"

#include "mlir/Interfaces/CallInterfaces.h"
#include "mlir/Interfaces/ControlFlowInterfaces.h"
#include "mlir/Interfaces/FunctionInterfaces.h"
#include "mlir/Interfaces/InferTypeOpInterface.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

#define GET_OP_CLASSES
#include "compiler/dialects/exec/ExecOps.h.inc"

#endif // TARSEL_COMPILER_DIALECTS_EXEC_EXECDIALECT_H
