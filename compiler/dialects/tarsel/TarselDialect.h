//===- TarselDialect.h - the model dialect ----------------------*- C++ -*-===//
//
// The model dialect `tarsel`: everything of TarselDialectBase.h (the dialect
// class, enumerations, attributes, types and interfaces) and the op classes
// of every op family (created through TarselCreation.h).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TARSELDIALECT_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TARSELDIALECT_H

#include "compiler/dialects/tarsel/TarselDialectBase.h"
#include "compiler/dialects/tarsel/TarselOpSupport.h"
#include "compiler/dialects/udml/UdmlDialect.h"
#include "mlir/Dialect/Traits.h"
#include "mlir/Interfaces/CallInterfaces.h"
#include "mlir/Interfaces/ControlFlowInterfaces.h"
#include "mlir/Interfaces/FunctionInterfaces.h"

#define GET_OP_CLASSES
#include "compiler/dialects/tarsel/TarselOps.h.inc"

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TARSELDIALECT_H
