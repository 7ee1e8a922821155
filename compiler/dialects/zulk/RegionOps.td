//===- RegionOps.td - region and region invocation ops --------------------===//

#ifndef TARSEL_ZULK_REGION_OPS_TD
#define TARSEL_ZULK_REGION_OPS_TD

include "ZulkOpBase.td"

// A named region of a function: one block of instructions. The region named
// "default_entrypoint" is where the function starts.
def ZULK_RegionOp : ZULK_Op<"region", [
    HasParent<"::mlir::zulk::FunctionOp">, SingleBlock, NoTerminator,
    NoRegionArguments]> {
  let summary = "a named block of program instructions";
  let arguments = (ins StrAttr:$name);
  let regions = (region SizedRegion<1>:$region);
  let assemblyFormat = "$name attr-dict-with-keyword regions";
  let extraClassDeclaration = [{
    /// The region's block of instructions.
    ::mlir::Block &getBody() { return getRegion().front(); }
  }];
}

def ZULK_InvokeRegionOp : ZULK_InstructionOp<"invoke_region"> {
  let summary = "invokes a region of the function by name";
  let arguments = (ins StrAttr:$region_name);
  let assemblyFormat = "`<` $region_name `>` attr-dict";
}

def ZULK_AsyncInvokeRegionOp : ZULK_InstructionOp<"async_invoke_region"> {
  let summary = "invokes a region of the function by name, asynchronously";
  let arguments = (ins StrAttr:$region_name, ZULK_Registers:$operands);
  let assemblyFormat = "`<` $region_name `>` `(` $operands `)` attr-dict";
}

#endif // TARSEL_ZULK_REGION_OPS_TD
