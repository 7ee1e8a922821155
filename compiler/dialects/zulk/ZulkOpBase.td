//===- ZulkOpBase.td - shared classes of the program dialect's ops --------===//
//
// What every op family of the program dialect builds on. Each family file
// `<Family>Ops.td` includes this file and nothing of another family.
//
// Traits are listed in verification order: MLIR checks them in the order of
// the list, so the order fixes which message an op that breaks several rules
// gets.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_ZULK_OP_BASE_TD
#define TARSEL_ZULK_OP_BASE_TD

include "ZulkAttrs.td"
include "ZulkTypes.td"
include "mlir/IR/BuiltinAttributes.td"
include "mlir/IR/RegionKindInterface.td"
include "mlir/IR/SymbolInterfaces.td"
include "mlir/Interfaces/CallInterfaces.td"
include "mlir/Interfaces/InferTypeOpInterface.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

class ZULK_Op<string mnemonic, list<Trait> traits = []>
    : Op<ZULK_Dialect, mnemonic, traits>;

// One instruction of a region's chain: it stands directly in a `zulk.region`.
class ZULK_InstructionOp<string mnemonic, list<Trait> traits = []>
    : ZULK_Op<mnemonic, !listconcat([HasParent<"::mlir::zulk::RegionOp">], traits)>;

// A container of one graph block: a program, header or data segment.
class ZULK_ContainerOp<string mnemonic, list<Trait> traits = []>
    : ZULK_Op<mnemonic, !listconcat(traits, [NoTerminator, SingleBlock,
                                             RegionKindInterface, HasOnlyGraphRegion])> {
  let regions = (region SizedRegion<1>:$region);
  let assemblyFormat = "attr-dict-with-keyword regions";
  let builders = [
    OpBuilder<(ins "::mlir::TypeRange":$resultTypes), [{
      $_state.addRegion();
      $_state.addTypes(resultTypes);
    }]>,
  ];
}

// A register operand or a list of them; the text never writes their types.
defvar ZULK_Register = ZULK_RegisterType;
defvar ZULK_Registers = Variadic<ZULK_RegisterType>;

// A jump or branch destination: a label name while the program is built, a
// position in the region's chain once resolved.
defvar ZULK_Destination = AnyAttrOf<[UI32Attr, StrAttr]>;

#endif // TARSEL_ZULK_OP_BASE_TD
