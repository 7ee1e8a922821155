//===- DebugInfoPasses.h - passes of the debug-info locations ---*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFOPASSES_H
#define TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFOPASSES_H

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/Pass/Pass.h"

namespace mlir::QUIB::DebugInfo {

#define GEN_PASS_DECL
#include "compiler/dialects/debuginfo/DebugInfoPasses.h.inc"

#define GEN_PASS_REGISTRATION
#include "compiler/dialects/debuginfo/DebugInfoPasses.h.inc"

} // namespace mlir::QUIB::DebugInfo

#endif // TARSEL_COMPILER_DIALECTS_DEBUGINFO_DEBUGINFOPASSES_H
