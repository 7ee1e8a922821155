//===- UdmlPasses.h - passes of the import dialect --------------*- C++ -*-===//

#ifndef TARSEL_COMPILER_DIALECTS_UDML_UDMLPASSES_H
#define TARSEL_COMPILER_DIALECTS_UDML_UDMLPASSES_H

#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/Pass/Pass.h"

namespace mlir::udml {

#define GEN_PASS_DECL
#include "compiler/dialects/udml/UdmlPasses.h.inc"

#define GEN_PASS_REGISTRATION
#include "compiler/dialects/udml/UdmlPasses.h.inc"

} // namespace mlir::udml

#endif // TARSEL_COMPILER_DIALECTS_UDML_UDMLPASSES_H
