//===- SerializableInterfaces.h - program forms of types, attributes -*- C++ -*-===//
//
// `ZULKSerializableType` and `ZULKSerializableAttr`: how a type or attribute
// is turned into the form the program file stores. Shared by the execution
// dialect (per-type kernel names) and the program dialect.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_SERIALIZABLE_SERIALIZABLEINTERFACES_H
#define TARSEL_COMPILER_DIALECTS_SERIALIZABLE_SERIALIZABLEINTERFACES_H

#include "mlir/IR/Attributes.h"
#include "mlir/IR/Types.h"

#include "compiler/dialects/serializable/SerializableAttrInterfaces.h.inc"
#include "compiler/dialects/serializable/SerializableTypeInterfaces.h.inc"

#endif // TARSEL_COMPILER_DIALECTS_SERIALIZABLE_SERIALIZABLEINTERFACES_H
