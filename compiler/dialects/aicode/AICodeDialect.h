//===- AICodeDialect.h - the versioned serialization dialect ----*- C++ -*-===//
//
// The dialect `aicode`, the stable stored form of a model: its generic value
// attributes (`serialization.*`) and its versioned debug information
// (`debuginfo.*_v1`).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_AICODE_AICODEDIALECT_H
#define TARSEL_COMPILER_DIALECTS_AICODE_AICODEDIALECT_H

#include "mlir/IR/Attributes.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/Dialect.h"
#include "mlir/IR/DialectImplementation.h"
#include "mlir/IR/Location.h"
#include "mlir/IR/OpImplementation.h"
#include "llvm/ADT/APInt.h"

#include <cstdint>

#include "compiler/dialects/aicode/AICodeDialect.h.inc"
#include "compiler/dialects/aicode/AICodeEnums.h.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/aicode/AICodeAttrs.h.inc"

namespace AICode {

/// The dialect's current version date (YYYYMMDD), the form in which its op
/// versions are dated.
constexpr uint32_t getLatestVersion() { return 20260409; }

} // namespace AICode

#endif // TARSEL_COMPILER_DIALECTS_AICODE_AICODEDIALECT_H
