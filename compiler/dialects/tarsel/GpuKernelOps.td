//===- GpuKernelOps.td - GPU compute kernels in a graph -------------------===//
//
// `tarsel.glyra4_kernel` runs a GPU compute kernel, given by its name and
// source text, on tensors in GPU buffers, with a grid and a thread-group size
// (three unsigned counts each) and one static shape tensor per output.
// Compiling and dispatching the kernel is the runtime's business.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_GPU_KERNEL_OPS_TD
#define TARSEL_GPU_KERNEL_OPS_TD

include "TarselOpBase.td"

// Neither pure nor speculatable: what the kernel does is unknown to the
// compiler. The source text comes before the name in the builders.
def Tarsel_Glyra4KernelOp
    : Tarsel_Op<"glyra4_kernel", [
          AttrSizedOperandSegments,
          PredOpTrait<"number of result_shapes must equal number of outputs",
                      CPred<"::llvm::cast<::mlir::tarsel::Glyra4KernelOp>(&$_op)"
                            ".getResultShapes().size() == $_op.getNumResults()">>,
          PredOpTrait<"all result_shapes must be statically shaped",
                      CPred<"::llvm::all_of(::llvm::cast<::mlir::tarsel::Glyra4KernelOp>(&$_op)"
                            ".getResultShapes().getTypes(), [](::mlir::Type type) {"
                            " auto ranked = ::llvm::dyn_cast<::mlir::RankedTensorType>(type);"
                            " return ranked && ranked.hasStaticShape(); })">>]> {
  let summary = "runs a GPU compute kernel on tensors in GPU buffers";
  let arguments = (ins Variadic<Tarsel_GLYBufferTensor>:$kernel_args,
                       Tarsel_UnsignedIndexTensor3:$threads_per_grid,
                       Tarsel_UnsignedIndexTensor3:$threads_per_thread_group,
                       Variadic<Tarsel_TensorOfRank<1, [UI<32>]>>:$result_shapes,
                       StrAttr:$kernel_source, StrAttr:$kernel_name);
  let results = (outs Variadic<Tarsel_GLYBufferTensor>:$outputs);
  let assemblyFormat = [{
    `kernel_args` `` `(` $kernel_args `)` `,` `threads_per_grid` $threads_per_grid `,`
    `threads_per_thread_group` $threads_per_thread_group `,`
    `result_shapes` `` `(` $result_shapes `)` attr-dict `:`
    functional-type(operands, results)
  }];
}

#endif // TARSEL_GPU_KERNEL_OPS_TD
