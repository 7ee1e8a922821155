//===- AsyncOps.td - awaits and barriers ----------------------------------===//
//
// `exec.async.await` runs its single-block body once its `awaitables` are
// ready: the body receives their awaited contents as block arguments and
// yields the awaited contents of the results. Its `outs` are further
// awaitable values of the op, not passed into the body; the outlining of
// await bodies pairs result k with `outs` k. `exec.barrier` orders the work
// on a compute stream and gives the stream to use after it; it is the kernel
// "barrier".
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_ASYNC_OPS_TD
#define TARSEL_EXEC_ASYNC_OPS_TD

include "ExecOpBase.td"
include "mlir/Interfaces/InferTypeOpInterface.td"

// The await has the effects of its body, and can be moved only as far as
// its body can: an await whose results are unused but whose body calls a
// kernel stays.
def Exec_AsyncAwaitOp : Exec_Op<"async.await", [
    AttrSizedOperandSegments, RecursivelySpeculatable, RecursiveMemoryEffects,
    Exec_OutputIntentOpInterface,
    DeclareOpInterfaceMethods<RegionBranchOpInterface,
                              ["getEntrySuccessorOperands", "areTypesCompatible"]>]> {
  let summary = "runs its body once its awaited values are ready";
  let arguments = (ins Variadic<EXEC_Awaitable>:$awaitables,
                       Variadic<EXEC_Awaitable>:$outs);
  let results = (outs Variadic<EXEC_Awaitable>:$results);
  let regions = (region SizedRegion<1>:$region);
  // Any number of regions reads; the one-region trait refuses other counts
  // when the op is verified.
  let assemblyFormat = [{
    `(` $awaitables `)` (`outs` `=` `(` $outs^ `)`)? attr-dict-with-keyword
    regions `:` functional-type(operands, results)
  }];
  let extraClassDeclaration = Exec_UniformIntents<"Return">.method;
}

def Exec_BarrierOp : Exec_Op<"barrier", [
    DeclareOpInterfaceMethods<Exec_DPSOpInterface>, Exec_OutputIntentOpInterface,
    DeclareOpInterfaceMethods<Exec_KernelBackedOpInterface>,
    DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let summary = "orders the work on a compute stream";
  let arguments = (ins Exec_ComputeStreamType:$stream);
  let results = (outs Exec_ComputeStreamType:$result);
  let assemblyFormat = "`(` $stream `)` attr-dict `:` type($stream)";
  let extraClassDeclaration = Exec_UniformIntents<"InOut">.method;
}

#endif // TARSEL_EXEC_ASYNC_OPS_TD
