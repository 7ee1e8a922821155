//===- ConvolutionOps.td - convolutions and transposed convolutions -------===//
//
// `tarsel.conv2d`, `tarsel.conv3d`, `tarsel.conv_transpose2d` and
// `tarsel.conv_transpose3d` over channel-first tensors (batch, channels,
// spatial sizes). Strides, padding, dilation, output padding and groups are
// small unsigned tensors read when constants produce them. The plain
// convolutions infer their result type; the transposed ones take it from
// the program. Hand-written semantics are in ConvolutionOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_CONVOLUTION_OPS_TD
#define TARSEL_CONVOLUTION_OPS_TD

include "TarselOpBase.td"

defvar Tarsel_ConvParameter2D = Tarsel_AsRankedTensor<Tarsel_UInt16Or32Tensor1D>;
defvar Tarsel_ConvGroups = Tarsel_AsRankedTensor<Tarsel_UInt16Or32Tensor0D>;

// The operand form shared by the convolutions: operands, their types in
// parentheses, the result type, then the attributes.
class Tarsel_ConvolutionOp<string mnemonic, list<Trait> traits>
    : Tarsel_Op<mnemonic, traits> {
  let results = (outs Tarsel_FloatF8ComplexTensor:$output);
  let hasVerifier = 1;
}

// input (batch, Cin, spatial...) and weight (Cout, Cin / groups, kernel...);
// the result is (batch, Cout, one size per window position).
class Tarsel_ConvOp<string mnemonic, Tarsel_TensorOf tensorType,
                    TypeConstraint parameterType>
    : Tarsel_ConvolutionOp<mnemonic, [Pure, Tarsel_OwnTypeInference,
                                      Tarsel_OperandsHaveSameElementType<[0, 1]>]> {
  let arguments = (ins Tarsel_AsRankedTensor<tensorType>:$input,
                       Tarsel_AsRankedTensor<tensorType>:$weight,
                       parameterType:$strides, parameterType:$dilation,
                       Tarsel_ConvGroups:$groups);
  let assemblyFormat = [{
    $input `,` $weight `,` $strides `,` $dilation `,` $groups `:` `(`
    type($input) `,` type($weight) `,` type($strides) `,` type($dilation) `,`
    type($groups) `)` `->` type($output) attr-dict
  }];
  let extraClassDefinition = Tarsel_RefinementReportingAs<mnemonic>.definition;
}

def Tarsel_Conv2dOp
    : Tarsel_ConvOp<"conv2d", Tarsel_FloatF8ComplexTensor4D, Tarsel_ConvParameter2D> {
  let summary = "2-D convolution";
}

def Tarsel_Conv3dOp
    : Tarsel_ConvOp<"conv3d", Tarsel_FloatF8ComplexTensor5D, Tarsel_UIndex3Tensor> {
  let summary = "3-D convolution";
}

class Tarsel_ConvTransposeOp<string mnemonic, Tarsel_TensorOf tensorType,
                             TypeConstraint parameterType>
    : Tarsel_ConvolutionOp<mnemonic, [Pure, Tarsel_KernelTypeInference]> {
  let arguments = (ins Tarsel_AsRankedTensor<tensorType>:$input,
                       Tarsel_AsRankedTensor<tensorType>:$weight,
                       parameterType:$strides, parameterType:$padding,
                       parameterType:$dilation, parameterType:$output_pad,
                       Tarsel_ConvGroups:$groups);
  let assemblyFormat = [{
    $input `,` $weight `,` $strides `,` $padding `,` $dilation `,` $output_pad
    `,` $groups `:` `(` type($input) `,` type($weight) `,` type($strides) `,`
    type($padding) `,` type($dilation) `,` type($output_pad) `,` type($groups)
    `)` `->` type($output) attr-dict
  }];
}

def Tarsel_ConvTranspose2dOp
    : Tarsel_ConvTransposeOp<"conv_transpose2d", Tarsel_FloatF8ComplexTensor4D,
                             Tarsel_ConvParameter2D> {
  let summary = "2-D transposed convolution";
}

def Tarsel_ConvTranspose3dOp
    : Tarsel_ConvTransposeOp<"conv_transpose3d", Tarsel_FloatF8ComplexTensor5D,
                             Tarsel_UIndex3Tensor> {
  let summary = "3-D transposed convolution";
}

#endif // TARSEL_CONVOLUTION_OPS_TD
