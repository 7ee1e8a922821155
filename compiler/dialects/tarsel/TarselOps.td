//===- TarselOps.td - ops of the model dialect ----------------------------===//
//
// The umbrella of the dialect's ops: the shared classes (TarselOpBase.td)
// and every op family of this folder (`<Family>Ops.td`, listed by the build
// in TarselOpFamilies.td, so a new family file is picked up without an edit
// here). Tablegen runs on this file once for the dialect, its attributes,
// types, enumerations and op declarations, and once for the op definitions,
// which the build then compiles per family (compiler/dialects/OpFamilies.cmake).
//
// The dialect registers the ops in the order of TarselOps.def, which must name
// every op declared in the families (a static assertion checks it).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_TARSEL_OPS_TD
#define TARSEL_TARSEL_OPS_TD

include "TarselOpBase.td"
include "TarselOpFamilies.td"

#endif // TARSEL_TARSEL_OPS_TD
