//===- SerializableModels.h - program forms of builtin types ----*- C++ -*-===//
//
// The program forms of the builtin types and locations: ranked tensors and
// memrefs become "NDArray", integer, index, float and complex types
// "Scalar", and file, name, call-site, fused and debug-info locations
// dictionaries.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_ZULK_SERIALIZABLEMODELS_H
#define TARSEL_COMPILER_DIALECTS_ZULK_SERIALIZABLEMODELS_H

#include "mlir/IR/Types.h"

#include <cstdint>

namespace mlir {
class DialectRegistry;
} // namespace mlir

namespace mlir::zulk {

/// The scalar code of an element type in the program file (the program
/// tags of the scalar-type table); 65535 for a type without one.
uint64_t getProgramScalarCode(Type type);

/// Adds the extensions that attach the builtin models to `registry`.
void registerZULKSerializableModels(DialectRegistry &registry);

} // namespace mlir::zulk

#endif // TARSEL_COMPILER_DIALECTS_ZULK_SERIALIZABLEMODELS_H
