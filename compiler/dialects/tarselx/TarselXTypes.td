//===- TarselXTypes.td - the hardware-constraint marker type --------------===//

#ifndef TARSEL_TARSELX_TYPES_TD
#define TARSEL_TARSELX_TYPES_TD

include "TarselXBase.td"
include "mlir/IR/AttrTypeBase.td"

// A parameter reference of this type stands for a hardware-constraints
// encoding decided later.
def TarselX_HardwareConstraintsType
    : TypeDef<TarselX_Dialect, "HardwareConstraints"> {
  let mnemonic = "hw_constraints";
  let summary = "marker of a hardware-constraints encoding given by a parameter";
}

#endif // TARSEL_TARSELX_TYPES_TD
