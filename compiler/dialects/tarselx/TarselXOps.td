//===- TarselXOps.td - copies, views and casts under constraints ----------===//

#ifndef TARSEL_TARSELX_OPS_TD
#define TARSEL_TARSELX_OPS_TD

include "TarselXBase.td"
include "TarselXAttrs.td"
include "TarselXTypes.td"
include "mlir/Interfaces/InferTypeOpInterface.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

// Both sets look only at the kind of the encoding, never at its parameters,
// and report the same text.
def TarselXConstrainedTensor
    : Type<CPred<"::mlir::QUIB::Compiler::TarselX::isConstrainedTensorType($_self)">,
           "ranked tensor of any type values", "::mlir::RankedTensorType">;
def TarselXUnconstrainedTensor
    : Type<CPred<"::mlir::QUIB::Compiler::TarselX::isUnconstrainedTensorType($_self)">,
           "ranked tensor of any type values", "::mlir::RankedTensorType">;

class TarselX_Op<string mnemonic, list<Trait> traits = []>
    : Op<TarselX_Dialect, mnemonic, !listconcat([Pure], traits)> {
  // `(operands) attr-dict : (types) -> type`; any operand count is read so
  // that a wrong count is reported by verification.
  let hasCustomAssemblyFormat = 1;
  let extraClassDefinition = [{
    ::mlir::ParseResult $cppClass::parse(::mlir::OpAsmParser &parser,
                                         ::mlir::OperationState &result) {
      return ::mlir::QUIB::Compiler::TarselX::parseConstraintOp(parser, result);
    }
    void $cppClass::print(::mlir::OpAsmPrinter &printer) {
      ::mlir::QUIB::Compiler::TarselX::printConstraintOp(printer, getOperation());
    }
  }];
}

def TarselX_CastOp : TarselX_Op<"cast"> {
  let summary = "reinterpret a constrained tensor as another constrained type";
  let arguments = (ins TarselXConstrainedTensor:$source);
  let results = (outs TarselXConstrainedTensor:$result);
}

def TarselX_CopyDiscardingConstraintsOp
    : TarselX_Op<"copy_discarding_constraints",
                 [DeclareOpInterfaceMethods<InferShapedTypeOpInterface,
                                            ["inferReturnTypeComponents"]>]> {
  let summary = "copy a constrained tensor into plain storage";
  let arguments = (ins TarselXConstrainedTensor:$source);
  let results = (outs TarselXUnconstrainedTensor:$result);
  let hasVerifier = 1;
  let hasCanonicalizer = 1;
}

def TarselX_CopyWithConstraintsOp
    : TarselX_Op<"copy_with_constraints",
                 [DeclareOpInterfaceMethods<InferShapedTypeOpInterface,
                                            ["inferReturnTypeComponents"]>]> {
  let summary = "copy a plain tensor into constrained storage";
  let arguments = (ins TarselXUnconstrainedTensor:$source);
  let results = (outs TarselXConstrainedTensor:$result);
  let hasVerifier = 1;
  let hasCanonicalizer = 1;
}

def TarselX_ViewOp : TarselX_Op<"view"> {
  let summary = "present a constrained tensor's storage as another constrained type";
  let arguments = (ins TarselXConstrainedTensor:$source);
  let results = (outs TarselXConstrainedTensor:$result);
  let hasVerifier = 1;
  let hasFolder = 1;
}

#endif // TARSEL_TARSELX_OPS_TD
