//===- ExecOps.td - ops of the execution dialect --------------------------===//
//
// The umbrella of the dialect's ops: the shared classes (ExecOpBase.td) and
// every op family of this folder (`<Family>Ops.td`, listed by the build in
// ExecOpFamilies.td). Tablegen runs on this file for the dialect, its
// attributes, types and op declarations, and once for the op definitions,
// which the build compiles per family (compiler/dialects/OpFamilies.cmake).
// The dialect registers the ops in the order of ExecOps.def.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_OPS_TD
#define TARSEL_EXEC_OPS_TD

include "ExecOpBase.td"
include "ExecOpFamilies.td"

#endif // TARSEL_EXEC_OPS_TD
