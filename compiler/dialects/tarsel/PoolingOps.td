//===- PoolingOps.td - max and sum pooling ---------------------------------===//
//
// `tarsel.max_pool_2d` and `tarsel.max_pool_3d` (result type given by the
// program, computed by the compile-time kernels) and `tarsel.sum_pool_2d` and
// `tarsel.sum_pool_3d` (result type inferred) over channel-first tensors.
// Window sizes, strides and dilation are one value per spatial dimension,
// read when constants produce them. Hand-written semantics are in
// PoolingOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_POOLING_OPS_TD
#define TARSEL_POOLING_OPS_TD

include "TarselOpBase.td"

class Tarsel_MaxPoolOp<string mnemonic, Tarsel_TensorOf tensorType,
                       TypeConstraint parameterType>
    : Tarsel_Op<mnemonic, [Pure, Tarsel_KernelTypeInference,
                           Tarsel_ResultElementTypeMatchesInput<0, 0>]> {
  let arguments = (ins Tarsel_AsRankedTensor<tensorType>:$input,
                       parameterType:$kernel_size, parameterType:$strides,
                       parameterType:$dilation,
                       Tarsel_AsRankedTensor<Tarsel_BoolTensor0D>:$ceil_mode);
  let results = (outs Tarsel_AsRankedTensor<tensorType>:$output);
  let assemblyFormat = [{
    $input `,` $kernel_size `,` $strides `,` $dilation `,` $ceil_mode `:` `(`
    type($input) `,` type($kernel_size) `,` type($strides) `,`
    type($dilation) `,` type($ceil_mode) `)` `->` type($output) attr-dict
  }];
  let hasVerifier = 1;
}

def Tarsel_MaxPool2dOp
    : Tarsel_MaxPoolOp<"max_pool_2d", Tarsel_NumericTensor4D, Tarsel_UIndex2Tensor> {
  let summary = "2-D max pooling";
}

def Tarsel_MaxPool3dOp
    : Tarsel_MaxPoolOp<"max_pool_3d", Tarsel_NumericTensor5D, Tarsel_UIndex3Tensor> {
  let summary = "3-D max pooling";
}

// Sums over windows that lie wholly inside the input (no padding).
class Tarsel_SumPoolOp<string mnemonic, Tarsel_TensorOf tensorType,
                       TypeConstraint parameterType>
    : Tarsel_Op<mnemonic, [Pure, Tarsel_OwnTypeInference,
                           Tarsel_ResultElementTypeMatchesInput<0, 0>]> {
  let arguments = (ins Tarsel_AsRankedTensor<tensorType>:$input,
                       parameterType:$kernel_size, parameterType:$strides,
                       parameterType:$dilation);
  let results = (outs Tarsel_AsRankedTensor<tensorType>:$result);
  let assemblyFormat = [{
    $input `,` $kernel_size `,` $strides `,` $dilation `:` `(` type($input)
    `,` type($kernel_size) `,` type($strides) `,` type($dilation) `)` `->`
    type($result) attr-dict
  }];
  let extraClassDefinition = Tarsel_RefinementReportingAs<mnemonic>.definition;
  let hasVerifier = 1;
}

def Tarsel_SumPool2dOp
    : Tarsel_SumPoolOp<"sum_pool_2d", Tarsel_NumericComplexTensor4D,
                       Tarsel_UIndex2Tensor> {
  let summary = "2-D sum pooling";
}

def Tarsel_SumPool3dOp
    : Tarsel_SumPoolOp<"sum_pool_3d", Tarsel_NumericTensor5D, Tarsel_UIndex3Tensor> {
  let summary = "3-D sum pooling";
}

#endif // TARSEL_POOLING_OPS_TD
