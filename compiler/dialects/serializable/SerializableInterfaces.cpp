//===- SerializableInterfaces.cpp - program forms of types, attributes ----===//

#include "compiler/dialects/serializable/SerializableInterfaces.h"

#include "compiler/dialects/serializable/SerializableAttrInterfaces.cpp.inc"
#include "compiler/dialects/serializable/SerializableTypeInterfaces.cpp.inc"
