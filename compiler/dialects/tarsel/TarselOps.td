//===- TarselOps.td - ops of the model dialect ----------------------------===//
//
// The ops of the dialect. The dialect registers them in the order of the
// `TarselOps` list in TarselDialect.cpp, which must name every op declared
// here (a static assertion checks it).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_TARSEL_OPS_TD
#define TARSEL_TARSEL_OPS_TD

include "TarselTypes.td"
include "TarselInterfaces.td"

#endif // TARSEL_TARSEL_OPS_TD
