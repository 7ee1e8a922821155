// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @dequantize_offset_element(%q: tensor<8x4xsi8>, %s: tensor<4xf32>, %z: tensor<4xui8>, %a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.dequantize' op failed to verify that Operands should have same element type.}}
  %0 = tarsel.dequantize %q, %s, %z, %s, %a : (tensor<8x4xsi8>, tensor<4xf32>, tensor<4xui8>, tensor<4xf32>, tensor<si32>) -> tensor<8x4xf32>
  return
}

// -----

func.func @dequantize_result_element(%q: tensor<8x4xsi8>, %s: tensor<4xf32>, %z: tensor<4xsi8>, %a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.dequantize' op failed to verify that Result 0 element type must match element type of operand 3.}}
  %0 = tarsel.dequantize %q, %s, %z, %s, %a : (tensor<8x4xsi8>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<8x4xf16>
  return
}

// -----

// A dynamic length matches only a dynamic length here.
func.func @dequantize_parameter_shapes(%q: tensor<8x4xsi8>, %s: tensor<4xf32>, %z: tensor<?xsi8>, %a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.dequantize' op failed to verify that Operands should have same shape.}}
  %0 = tarsel.dequantize %q, %s, %z, %s, %a : (tensor<8x4xsi8>, tensor<4xf32>, tensor<?xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<8x4xf32>
  return
}

// -----

func.func @dequantize_result_shape(%q: tensor<8x4xsi8>, %s: tensor<4xf32>, %z: tensor<4xsi8>, %a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.dequantize' op failed to verify that Result 0 and operand 0 must have the same shape.}}
  %0 = tarsel.dequantize %q, %s, %z, %s, %a : (tensor<8x4xsi8>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<8x5xf32>
  return
}

// -----

func.func @dequantize_matrix_axis(%q: tensor<8x4xsi8>, %s: tensor<4xf32>, %z: tensor<4xsi8>, %a: tensor<1x1xsi32>) {
  // expected-error @+1 {{'tarsel.dequantize' op operand #4 must be 0D/1D Tarsel Tensor of Index type. values, but got 'tensor<1x1xsi32>'}}
  %0 = tarsel.dequantize %q, %s, %z, %s, %a : (tensor<8x4xsi8>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<1x1xsi32>) -> tensor<8x4xf32>
  return
}

// -----

func.func @dequantize_per_tensor_vector_scale(%q: tensor<8x4xsi8>, %s: tensor<4xf32>, %z: tensor<4xsi8>) {
  %a = tarsel.constant dense<[0, 1]> : tensor<2xsi32>
  // expected-error @+1 {{'tarsel.dequantize' op Per-tensor quantization requires scalar scale. axis is 1D tensor with size == input rank (2), indicating quantization across all axes, but scale has rank 1}}
  %0 = tarsel.dequantize %q, %s, %z, %s, %a : (tensor<8x4xsi8>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<2xsi32>) -> tensor<8x4xf32>
  return
}

// -----

func.func @dequantize_scale_length(%q: tensor<8x5xsi8>, %s: tensor<4xf32>, %z: tensor<4xsi8>) {
  %a = tarsel.constant dense<-1> : tensor<si32>
  // expected-error @+1 {{'tarsel.dequantize' op Length of 'scale' and the dimension of `input` at axis must be the same. Provided length of scale is 4, but dimension of input at axis is 5}}
  %0 = tarsel.dequantize %q, %s, %z, %s, %a : (tensor<8x5xsi8>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<8x5xf32>
  return
}

// -----

func.func @dequantize_negative_scale(%q: tensor<8x4xsi8>, %z: tensor<si8>, %b: tensor<f32>, %a: tensor<si32>) {
  %s = tarsel.constant dense<-0.5> : tensor<f32>
  // expected-error @+1 {{'tarsel.dequantize' op All scale values must be positive}}
  %0 = tarsel.dequantize %q, %s, %z, %b, %a : (tensor<8x4xsi8>, tensor<f32>, tensor<si8>, tensor<f32>, tensor<si32>) -> tensor<8x4xf32>
  return
}

// -----

func.func @dequantize_four_operands(%q: tensor<8x4xsi8>, %s: tensor<4xf32>, %z: tensor<4xsi8>) {
  // expected-error @+1 {{'tarsel.dequantize' op expected 5 operands, but found 4}}
  %0 = tarsel.dequantize %q, %s, %z, %s : (tensor<8x4xsi8>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>) -> tensor<8x4xf32>
  return
}

// -----

func.func @quantize_offset2_element(%x: tensor<8x4xf32>, %s: tensor<4xf32>, %z: tensor<4xsi8>, %b: tensor<4xf16>, %a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.quantize' op failed to verify that Operands should have same element type.}}
  %0 = tarsel.quantize %x, %s, %z, %b, %a : (tensor<8x4xf32>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf16>, tensor<si32>) -> tensor<8x4xsi8>
  return
}

// -----

func.func @quantize_result_element(%x: tensor<8x4xf32>, %s: tensor<4xf32>, %z: tensor<4xsi8>, %a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.quantize' op failed to verify that Result 0 element type must match element type of operand 2.}}
  %0 = tarsel.quantize %x, %s, %z, %s, %a : (tensor<8x4xf32>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<8x4xui8>
  return
}

// -----

func.func @quantize_axis_order(%x: tensor<2x3x4xf32>, %s: tensor<f32>, %z: tensor<si8>) {
  %a = tarsel.constant dense<[0, 2, 1]> : tensor<3xsi32>
  // expected-error @+1 {{'tarsel.quantize' op Per-tensor quantization requires axis to be [0, 1, 2, ..., inputRank-1]. Expected axis[1] = 1, but got 2}}
  %0 = tarsel.quantize %x, %s, %z, %s, %a : (tensor<2x3x4xf32>, tensor<f32>, tensor<si8>, tensor<f32>, tensor<3xsi32>) -> tensor<2x3x4xsi8>
  return
}

// -----

func.func @quantize_axis_length(%x: tensor<2x3x4xf32>, %s: tensor<f32>, %z: tensor<si8>, %a: tensor<2xsi32>) {
  // expected-error @+1 {{'tarsel.quantize' op axis must be either scalar (0D), single-element 1D tensor, or 1D tensor with size == input rank (3) for per-tensor quantization. Got axis with size 2}}
  %0 = tarsel.quantize %x, %s, %z, %s, %a : (tensor<2x3x4xf32>, tensor<f32>, tensor<si8>, tensor<f32>, tensor<2xsi32>) -> tensor<2x3x4xsi8>
  return
}

// -----

func.func @quantize_axis_range(%x: tensor<2x5xf32>, %s: tensor<4xf32>, %z: tensor<4xsi8>) {
  %a = tarsel.constant dense<2> : tensor<si32>
  // expected-error @+1 {{'tarsel.quantize' op axis must be within range (-data_rank - 1, data_rank) (exclusive). Provided axis: 2 for input with rank: 2}}
  %0 = tarsel.quantize %x, %s, %z, %s, %a : (tensor<2x5xf32>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<2x5xsi8>
  return
}

// -----

func.func @statistics_range(%x: tensor<4x8xf32>, %r: tensor<3xf32>, %a: tensor<si32>) {
  // expected-error @+1 {{range must have exactly 2 elements [min, max], but got [3]}}
  %0 = tarsel.symmetric_quantization_statistics %x, %r, %a : (tensor<4x8xf32>, tensor<3xf32>, tensor<si32>) -> tensor<8xf32>
  return
}

// -----

func.func @statistics_axis_range(%x: tensor<4x8xf32>, %r: tensor<2xf32>) {
  %a = tarsel.constant dense<2> : tensor<si32>
  // expected-error @+1 {{'tarsel.symmetric_quantization_statistics' op axis must be within range [-2, 2) (exclusive). Provided axis: 2 for input with rank: 2}}
  %0 = tarsel.symmetric_quantization_statistics %x, %r, %a : (tensor<4x8xf32>, tensor<2xf32>, tensor<si32>) -> tensor<8xf32>
  return
}

// -----

func.func @statistics_scale_size(%x: tensor<4x8xf32>, %r: tensor<2xf32>) {
  %a = tarsel.constant dense<1> : tensor<si32>
  // expected-error @+1 {{scale shape must match dimension at axis. Expected [8], but got [4]}}
  %0:2 = tarsel.asymmetric_quantization_statistics %x, %r, %a : (tensor<4x8xf32>, tensor<2xf32>, tensor<si32>) -> (tensor<4xf32>, tensor<4xf32>)
  return
}

// -----

func.func @statistics_result_shapes(%x: tensor<4x8xf32>, %r: tensor<2xsi8>) {
  %a = tarsel.constant dense<1> : tensor<si32>
  // expected-error @+1 {{scale and zero_point must have the same shape}}
  %0:2 = tarsel.asymmetric_quantization_statistics %x, %r, %a : (tensor<4x8xf32>, tensor<2xsi8>, tensor<si32>) -> (tensor<8xf32>, tensor<?xsi8>)
  return
}

// -----

func.func @statistics_one_result(%x: tensor<4x8xf32>, %r: tensor<2xf32>, %a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.asymmetric_quantization_statistics' op expected 2 results}}
  %0 = "tarsel.asymmetric_quantization_statistics"(%x, %r, %a) : (tensor<4x8xf32>, tensor<2xf32>, tensor<si32>) -> tensor<8xf32>
  return
}

// -----

func.func @blockwise_f8_scale(%x: tensor<4x32xf8E4M3FN>, %s: tensor<4x1xf64>, %o: tensor<4x1xf8E4M3FN>, %b: tensor<4x1xf16>) {
  // expected-error @+1 {{when input data type is f8e5m2 or f8e4m3fn, scale type must be one of {fp32, fp16, bf16, f8e8m0fnu}, but got 'f64'}}
  %0 = tarsel.blockwise_shift_scale %x, %s, %o, %b : (tensor<4x32xf8E4M3FN>, tensor<4x1xf64>, tensor<4x1xf8E4M3FN>, tensor<4x1xf16>) -> tensor<4x32xf16>
  return
}

// -----

func.func @blockwise_f4_scale(%x: tensor<4x32xf4E2M1FN>, %s: tensor<4x1xf32>, %o: tensor<4x1xf4E2M1FN>, %b: tensor<4x1xf16>) {
  // expected-error @+1 {{when input data type is f4e2m1fn, scale type must be one of {f8e8m0fnu, fp16, bf16, f8e4m3fn}, but got 'f32'}}
  %0 = tarsel.blockwise_shift_scale %x, %s, %o, %b : (tensor<4x32xf4E2M1FN>, tensor<4x1xf32>, tensor<4x1xf4E2M1FN>, tensor<4x1xf16>) -> tensor<4x32xf16>
  return
}

// -----

func.func @blockwise_f4_computed_offset(%x: tensor<4x32xf4E2M1FN>, %s: tensor<4x1xf8E8M0FNU>, %o: tensor<4x1xf4E2M1FN>, %b: tensor<4x1xf16>) {
  // expected-error @+1 {{when input data type is f4e2m1fn, offset1 must be a constant zero value}}
  %0 = tarsel.blockwise_shift_scale %x, %s, %o, %b : (tensor<4x32xf4E2M1FN>, tensor<4x1xf8E8M0FNU>, tensor<4x1xf4E2M1FN>, tensor<4x1xf16>) -> tensor<4x32xf16>
  return
}

// -----

// An all-zero constant that is not a splat is not accepted.
func.func @blockwise_f8_zero_not_splat(%x: tensor<4x32xf8E5M2>, %s: tensor<2xf16>) {
  %o = tarsel.constant dense<[0.0, -0.0]> : tensor<2xf8E5M2>
  %b = tarsel.constant dense<[0.0, 1.0]> : tensor<2xf16>
  // expected-error @+1 {{when input data type is f8e5m2 or f8e4m3fn, offset1 must be a constant zero value}}
  %0 = tarsel.blockwise_shift_scale %x, %s, %o, %b : (tensor<4x32xf8E5M2>, tensor<2xf16>, tensor<2xf8E5M2>, tensor<2xf16>) -> tensor<4x32xf16>
  return
}

// -----

func.func @blockwise_divisibility(%x: tensor<32x64xsi4>, %s: tensor<32x3xf16>, %o: tensor<32x3xsi4>) {
  // expected-error @+1 {{BlockwiseShiftScale input dim 1 (64) is not divisible by scale dim 1 (3)}}
  %0 = tarsel.blockwise_shift_scale %x, %s, %o, %s : (tensor<32x64xsi4>, tensor<32x3xf16>, tensor<32x3xsi4>, tensor<32x3xf16>) -> tensor<32x64xf16>
  return
}

// -----

// A scale size of 0 is refused, never divided by.
func.func @blockwise_zero_scale_size(%x: tensor<32x64xsi4>, %s: tensor<32x0xf16>, %o: tensor<32x0xsi4>) {
  // expected-error @+1 {{BlockwiseShiftScale input dim 1 (64) is not divisible by scale dim 1 (0)}}
  %0 = tarsel.blockwise_shift_scale %x, %s, %o, %s : (tensor<32x64xsi4>, tensor<32x0xf16>, tensor<32x0xsi4>, tensor<32x0xf16>) -> tensor<32x64xf16>
  return
}

// -----

func.func @blockwise_offset_element(%x: tensor<4x32xsi4>, %s: tensor<4x1xf16>, %o: tensor<4x1xf8E5M2>) {
  // expected-error @+1 {{'tarsel.blockwise_shift_scale' op failed to verify that Operands should have same element type.}}
  %0 = tarsel.blockwise_shift_scale %x, %s, %o, %s : (tensor<4x32xsi4>, tensor<4x1xf16>, tensor<4x1xf8E5M2>, tensor<4x1xf16>) -> tensor<4x32xf16>
  return
}

// -----

func.func @blockwise_result_element(%x: tensor<4x32xsi4>, %s: tensor<4x1xf16>, %o: tensor<4x1xsi4>) {
  // expected-error @+1 {{'tarsel.blockwise_shift_scale' op failed to verify that Result 0 element type must match element type of operand 3.}}
  %0 = tarsel.blockwise_shift_scale %x, %s, %o, %s : (tensor<4x32xsi4>, tensor<4x1xf16>, tensor<4x1xsi4>, tensor<4x1xf16>) -> tensor<4x32xf32>
  return
}

// -----

// The dynamic offset1 is compared with neither, so scale and offset2 are.
func.func @blockwise_parameter_shapes(%x: tensor<4x32xsi4>, %s: tensor<4x1xf16>, %o: tensor<4x?xsi4>, %b: tensor<4x2xf16>) {
  // expected-error @+1 {{'tarsel.blockwise_shift_scale' op failed to verify that Operand 1 and operand 3 must have the same shape.}}
  %0 = tarsel.blockwise_shift_scale %x, %s, %o, %b : (tensor<4x32xsi4>, tensor<4x1xf16>, tensor<4x?xsi4>, tensor<4x2xf16>) -> tensor<4x32xf16>
  return
}

// -----

func.func @statistics_matrix_scale(%x: tensor<4x8xf32>, %r: tensor<2xf32>, %a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.symmetric_quantization_statistics' op result #0 must be 1D Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or f8E5M2 type or f8E4M3FN type or 8/16/32/64-bit signed integer or 8/16/32/64-bit unsigned integer or 4-bit signed integer or 4-bit unsigned integer values, but got 'tensor<8x1xf32>'}}
  %0 = tarsel.symmetric_quantization_statistics %x, %r, %a : (tensor<4x8xf32>, tensor<2xf32>, tensor<si32>) -> tensor<8x1xf32>
  return
}
