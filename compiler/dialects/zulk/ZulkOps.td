//===- ZulkOps.td - ops of the program dialect ----------------------------===//
//
// The umbrella of the dialect's ops: the shared classes (ZulkOpBase.td) and
// every op family of this folder (`<Family>Ops.td`, listed by the build in
// ZulkOpFamilies.td). The dialect registers the ops in the order of
// ZulkOps.def.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_ZULK_OPS_TD
#define TARSEL_ZULK_OPS_TD

include "ZulkOpBase.td"
include "ZulkOpFamilies.td"

#endif // TARSEL_ZULK_OPS_TD
