//===- TarselDialectBase.h - the model dialect without its ops --*- C++ -*-===//
//
// The model dialect `tarsel`: the dialect class, its enumerations, its
// attributes (locations, declarations, target description, tensor
// encodings, resources, pixel formats), its six types and its interfaces.
// The op classes are added by TarselDialect.h; code that does not use them
// includes this header only, so that it is not recompiled when an op
// changes.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TARSELDIALECTBASE_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TARSELDIALECTBASE_H

#include "compiler/dialects/param/ParamDialect.h"
#include "compiler/dialects/tarsel/TensorEncodingChecks.h"

#include "mlir/Bytecode/BytecodeOpInterface.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinAttributeInterfaces.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinDialect.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Dialect.h"
#include "mlir/IR/DialectImplementation.h"
#include "mlir/IR/DialectResourceBlobManager.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/IR/TensorEncoding.h"
#include "mlir/Interfaces/InferTypeOpInterface.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace mlir::tarsel {

/// Receives bytes of a structural hash: the context handed to the hashing
/// method, then the bytes and their count.
using HashUpdateFn = void (*)(void *context, const void *bytes, size_t length);

/// Handle to a blob of the builtin dialect's resource-blob manager.
using TypedResourceHandle = DialectResourceBlobHandle<BuiltinDialect>;

} // namespace mlir::tarsel

#include "compiler/dialects/tarsel/TarselDialect.h.inc"
#include "compiler/dialects/tarsel/TarselEnums.h.inc"

#include "compiler/dialects/tarsel/TarselAttrInterfaces.h.inc"
#include "compiler/dialects/tarsel/TarselOpInterfaces.h.inc"
#include "compiler/dialects/tarsel/TarselTypeInterfaces.h.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/tarsel/TarselAttrs.h.inc"

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/tarsel/TarselTypes.h.inc"

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TARSELDIALECTBASE_H
