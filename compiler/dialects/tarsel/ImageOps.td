//===- ImageOps.td - images and interpolation ------------------------------===//
//
// `tarsel.image_to_tensor` and `tarsel.tensor_to_image` convert between the
// dialect's images and tensors of pixel bytes; `tarsel.interpolate` resamples
// a tensor onto a shape and `tarsel.interpolate_coordinates` samples it at
// explicit points, both in the mode their property gives. Hand-written
// semantics are in ImageOps.cpp.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_IMAGE_OPS_TD
#define TARSEL_IMAGE_OPS_TD

include "TarselOpBase.td"

// The pixel bytes of an image, laid out as its pixel format says; the
// declared type must be the inferred one.
def Tarsel_ImageToTensorOp
    : Tarsel_Op<"image_to_tensor", [Pure, Tarsel_OwnInferenceExactRefinement]> {
  let summary = "the pixel bytes of an image";
  let arguments = (ins Tarsel_ImageValue:$source);
  let results = (outs Tarsel_UInt8Tensor:$result);
  let assemblyFormat = "$source `:` type($source) `->` type($result) attr-dict";
}

// An image made of pixel bytes; sizes are checked when the kernel runs.
def Tarsel_TensorToImageOp : Tarsel_Op<"tensor_to_image", [Pure]> {
  let summary = "an image made of pixel bytes";
  let arguments = (ins Tarsel_UInt8Tensor:$input);
  let results = (outs Tarsel_ImageValue:$result);
  let assemblyFormat = "$input `:` type($input) `->` type($result) attr-dict";
}

// The interpolation mode, described for the ops' messages.
def Tarsel_InterpolationModeProperty : ConfinedAttr<InterpolationModeAttr, []> {
  let summary = "Interpolation mode to use: 'linear' | 'nearest_neighbor'";
}

defvar Tarsel_InterpolatedTensor = Tarsel_AsRankedTensor<Tarsel_NumericTensor>;

// The values of `input` at `N` points, given as an [N, rank] tensor.
def Tarsel_InterpolateCoordinatesOp
    : Tarsel_Op<"interpolate_coordinates",
                [Pure, Tarsel_OwnTypeInference,
                 Tarsel_ResultElementTypeMatchesInput<0, 0>]> {
  let summary = "a tensor sampled at explicit points";
  let arguments = (ins Tarsel_InterpolatedTensor:$input,
                       Tarsel_AsRankedTensor<Tarsel_F32Tensor2D>:$coords,
                       Tarsel_InterpolationModeProperty:$interpolation_mode);
  let results = (outs Tarsel_AsRankedTensor<Tarsel_NumericTensor1D>:$result);
  let assemblyFormat = [{
    $input `,` $coords attr-dict `:` `(` type($input) `,` type($coords) `)`
    `->` type($result)
  }];
  let extraClassDefinition = Tarsel_InferredTypeRefinement;
  let hasVerifier = 1;
}

// `input` resampled onto `output_shape`, with a scale and an offset per
// dimension.
def Tarsel_InterpolateOp
    : Tarsel_Op<"interpolate", [Pure, Tarsel_OwnTypeInference,
                                Tarsel_ResultElementTypeMatchesInput<0, 0>,
                                Tarsel_ResultRankMatchesInput<0, 0>]> {
  let summary = "a tensor resampled onto a shape";
  let arguments = (ins Tarsel_InterpolatedTensor:$input,
                       Tarsel_StaticIndexVector:$output_shape,
                       Tarsel_StaticF32Vector:$scale,
                       Tarsel_StaticF32Vector:$offset,
                       Tarsel_InterpolationModeProperty:$interpolation_mode);
  let results = (outs Tarsel_InterpolatedTensor:$result);
  let assemblyFormat = [{
    $input `,` $output_shape `,` $scale `,` $offset attr-dict `:` `(`
    type($input) `,` type($output_shape) `,` type($scale) `,` type($offset)
    `)` `->` type($result)
  }];
  let extraClassDefinition = Tarsel_InferredTypeRefinement;
  let hasVerifier = 1;
}

#endif // TARSEL_IMAGE_OPS_TD
