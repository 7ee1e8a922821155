//===- AICodeAttrs.td - attributes of the aicode dialect ------------------===//
//
// The registration list of the dialect's attributes: each family file holds
// its kinds in registration order, and the families are included here in
// that order. A new kind is added to its family file; the dialect's
// registration and its parse and print dispatch are generated from the list.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_AICODE_ATTRS_TD
#define TARSEL_AICODE_ATTRS_TD

include "compiler/dialects/aicode/SerializationAttrs.td"
include "compiler/dialects/aicode/DebugInfoAttrs.td"

#endif // TARSEL_AICODE_ATTRS_TD
