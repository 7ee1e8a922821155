// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @shrink_non_unit(%x: tensor<2x3xf32>) {
  %a = tarsel.constant dense<1> : tensor<1xsi32>
  // expected-error @+1 {{'tarsel.shrink_dims' op  shrink dimension 1 has non-unit dimension length 3 in input tensor.}}
  %0 = tarsel.shrink_dims %x, %a : (tensor<2x3xf32>, tensor<1xsi32>) to tensor<2xf32>
  return
}

// -----

func.func @shrink_dynamic_size(%x: tensor<?x3xf32>) {
  %a = tarsel.constant dense<0> : tensor<1xsi32>
  // expected-error @+1 {{'tarsel.shrink_dims' op  shrink dimension 0 has dynamic dimension length in input tensor.}}
  %0 = tarsel.shrink_dims %x, %a : (tensor<?x3xf32>, tensor<1xsi32>) to tensor<3xf32>
  return
}

// -----

func.func @shrink_output_mismatch(%x: tensor<1x4xf32>) {
  %a = tarsel.constant dense<0> : tensor<1xsi32>
  // expected-error @+1 {{'tarsel.shrink_dims' op  expected output shape mismatch: 1, 4 vs 4 Shrink dims = 0}}
  %0 = tarsel.shrink_dims %x, %a : (tensor<1x4xf32>, tensor<1xsi32>) to tensor<1x4xf32>
  return
}

// -----

func.func @shrink_too_many_axes(%x: tensor<1x1xf32>, %a: tensor<3xsi32>) {
  // expected-error @+1 {{'tarsel.shrink_dims' op  number of axes to shrink 3 is larger than input rank 2}}
  %0 = tarsel.shrink_dims %x, %a : (tensor<1x1xf32>, tensor<3xsi32>) to tensor<f32>
  return
}

// -----

func.func @shrink_axis_at_rank(%x: tensor<1x1xf32>) {
  %a = tarsel.constant dense<2> : tensor<1xsi32>
  // expected-error @+1 {{'tarsel.shrink_dims' op  shrink axes contains 2 which is higher than input rank 2}}
  %0 = tarsel.shrink_dims %x, %a : (tensor<1x1xf32>, tensor<1xsi32>) to tensor<1xf32>
  return
}

// -----

// An axis below -rank names no dimension, even after adding the rank.
func.func @shrink_axis_below_minus_rank(%x: tensor<1x1xf32>) {
  %a = tarsel.constant dense<-3> : tensor<1xsi32>
  // expected-error @+1 {{'tarsel.shrink_dims' op  shrink axes contains -3 which is lower than -2}}
  %0 = tarsel.shrink_dims %x, %a : (tensor<1x1xf32>, tensor<1xsi32>) to tensor<1xf32>
  return
}

// -----

func.func @shrink_dynamic_axes(%x: tensor<1x1xf32>, %a: tensor<?xsi32>) {
  // expected-error @+3 {{cannot infer type with dynamic axis}}
  // expected-error @+2 {{fails to infer the type of shrinkDims op}}
  // expected-error @+1 {{'tarsel.shrink_dims' op failed to infer returned types}}
  %0 = tarsel.shrink_dims %x, %a : (tensor<1x1xf32>, tensor<?xsi32>) to tensor<1xf32>
  return
}

// -----

func.func @slice_zero_stride(%x: tensor<10xf32>) {
  %s = tarsel.constant dense<2> : tensor<1xsi32>
  %e = tarsel.constant dense<8> : tensor<1xsi32>
  %k = tarsel.constant dense<0> : tensor<1xsi32>
  // expected-error @+3 {{stride cannot be zero}}
  // expected-error @+2 {{fails to infer the type of slice op}}
  // expected-error @+1 {{'tarsel.slice' op failed to infer returned types}}
  %0 = tarsel.slice %x, %s, %e, %k : (tensor<10xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) -> tensor<2xf32>
  return
}

// -----

// Positions for fewer dimensions than the input has are refused, not read
// past their end.
func.func @slice_short_positions(%x: tensor<4x5xf32>) {
  %s = tarsel.constant dense<0> : tensor<1xsi32>
  %e = tarsel.constant dense<2> : tensor<1xsi32>
  %k = tarsel.constant dense<1> : tensor<1xsi32>
  // expected-error @+3 {{start, end and strides must hold one value per input dimension}}
  // expected-error @+2 {{fails to infer the type of slice op}}
  // expected-error @+1 {{'tarsel.slice' op failed to infer returned types}}
  %0 = tarsel.slice %x, %s, %e, %k : (tensor<4x5xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) -> tensor<2x5xf32>
  return
}

// -----

// The rank predicate reports before the element-type predicate.
func.func @slice_other_rank(%x: tensor<4xf32>, %s: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.slice' op failed to verify that Result 0 and operand 0 must have the same rank.}}
  %0 = tarsel.slice %x, %s, %s, %s : (tensor<4xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) -> tensor<2x2xf16>
  return
}

// -----

func.func @slice_update_mismatch(%x: tensor<8x6xf32>, %u: tensor<3x6xf32>) {
  %s = tarsel.constant dense<[0, 0]> : tensor<2xsi32>
  %e = tarsel.constant dense<[2, 6]> : tensor<2xsi32>
  %k = tarsel.constant dense<[1, 1]> : tensor<2xsi32>
  // expected-error @+1 {{'tarsel.slice_update' op mismatch in slice shape. Expected shape: 2, 6 given shape is 3, 6}}
  %0 = tarsel.slice_update %x with %u at (%s, %e, %k) : (tensor<8x6xf32>, tensor<3x6xf32>, tensor<2xsi32>, tensor<2xsi32>, tensor<2xsi32>) to tensor<8x6xf32>
  return
}

// -----

// -13 counts from the end of a dimension of 10 until it is not negative: 7.
func.func @slice_update_wrapped_start(%x: tensor<10xf32>, %u: tensor<2xf32>) {
  %s = tarsel.constant dense<-13> : tensor<1xsi32>
  %e = tarsel.constant dense<10> : tensor<1xsi32>
  %k = tarsel.constant dense<1> : tensor<1xsi32>
  // expected-error @+1 {{'tarsel.slice_update' op mismatch in slice shape. Expected shape: 3 given shape is 2}}
  %0 = tarsel.slice_update %x with %u at (%s, %e, %k) : (tensor<10xf32>, tensor<2xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) to tensor<10xf32>
  return
}

// -----

func.func @slice_update_zero_stride(%x: tensor<8x6xf32>, %u: tensor<2x6xf32>) {
  %s = tarsel.constant dense<[0, 0]> : tensor<2xsi32>
  %e = tarsel.constant dense<[2, 6]> : tensor<2xsi32>
  %k = tarsel.constant dense<[0, 1]> : tensor<2xsi32>
  // expected-error @+1 {{'tarsel.slice_update' op stride[0] is 0}}
  %0 = tarsel.slice_update %x with %u at (%s, %e, %k) : (tensor<8x6xf32>, tensor<2x6xf32>, tensor<2xsi32>, tensor<2xsi32>, tensor<2xsi32>) to tensor<8x6xf32>
  return
}

// -----

// A negative position on an empty dimension never becomes one.
func.func @slice_update_negative_on_empty(%x: tensor<0xf32>, %u: tensor<0xf32>) {
  %s = tarsel.constant dense<-1> : tensor<1xsi32>
  %e = tarsel.constant dense<0> : tensor<1xsi32>
  %k = tarsel.constant dense<1> : tensor<1xsi32>
  // expected-error @+1 {{'tarsel.slice_update' op negative position -1 in dimension 0 of size 0}}
  %0 = tarsel.slice_update %x with %u at (%s, %e, %k) : (tensor<0xf32>, tensor<0xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) to tensor<0xf32>
  return
}

// -----

func.func @slice_update_short_start(%x: tensor<8x6xf32>, %u: tensor<2x6xf32>, %s: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.slice_update' op input rank is 2 but start/end/strides are provided with 1 elements}}
  %0 = tarsel.slice_update %x with %u at (%s, %s, %s) : (tensor<8x6xf32>, tensor<2x6xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) to tensor<8x6xf32>
  return
}

// -----

func.func @slice_update_scalar(%x: tensor<f32>, %s: tensor<0xsi32>) {
  // expected-error @+1 {{'tarsel.slice_update' op input/output rank must be >= 1}}
  %0 = tarsel.slice_update %x with %x at (%s, %s, %s) : (tensor<f32>, tensor<f32>, tensor<0xsi32>, tensor<0xsi32>, tensor<0xsi32>) to tensor<f32>
  return
}

// -----

func.func @slice_update_update_type(%x: tensor<8xf32>, %u: tensor<2xf16>, %s: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.slice_update' op failed to verify that Result 0 element type must match element type of operand 4.}}
  %0 = tarsel.slice_update %x with %u at (%s, %s, %s) : (tensor<8xf32>, tensor<2xf16>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) to tensor<8xf32>
  return
}

// -----

func.func @slice_update_position_shapes(%x: tensor<8xf32>, %u: tensor<2xf32>, %s: tensor<1xsi32>, %t: tensor<2xsi32>) {
  // expected-error @+1 {{'tarsel.slice_update' op failed to verify that Operands should have same shape.}}
  %0 = tarsel.slice_update %x with %u at (%s, %t, %s) : (tensor<8xf32>, tensor<2xf32>, tensor<1xsi32>, tensor<2xsi32>, tensor<1xsi32>) to tensor<8xf32>
  return
}

// -----

func.func @split_size_zero(%x: tensor<10x3xf32>) {
  %n = tarsel.constant dense<0> : tensor<ui32>
  %d = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+2 {{split size must be >= 1}}
  // expected-error @+1 {{'tarsel.split' op failed to infer returned types}}
  %0 = tarsel.split %x, %n, %d : (tensor<10x3xf32>, tensor<ui32>, tensor<si32>) -> (tensor<10x3xf32>)
  return
}

// -----

// Sections that do not add up to the dimension fail without a message.
func.func @split_sections_short(%x: tensor<6xf32>) {
  %n = tarsel.constant dense<[2, 3]> : tensor<2xui32>
  %d = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+1 {{'tarsel.split' op failed to infer returned types}}
  %0:2 = tarsel.split %x, %n, %d : (tensor<6xf32>, tensor<2xui32>, tensor<si32>) -> (tensor<2xf32>, tensor<3xf32>)
  return
}

// -----

func.func @split_computed_dim(%x: tensor<6xf32>, %d: tensor<si32>) {
  %n = tarsel.constant dense<3> : tensor<ui32>
  // expected-error @+2 {{dim must be a constant.}}
  // expected-error @+1 {{'tarsel.split' op failed to infer returned types}}
  %0:2 = tarsel.split %x, %n, %d : (tensor<6xf32>, tensor<ui32>, tensor<si32>) -> (tensor<3xf32>, tensor<3xf32>)
  return
}

// -----

func.func @split_dim_out_of_range(%x: tensor<6xf32>) {
  %n = tarsel.constant dense<3> : tensor<ui32>
  %d = tarsel.constant dense<-2> : tensor<si32>
  // expected-error @+2 {{invalid dim}}
  // expected-error @+1 {{'tarsel.split' op failed to infer returned types}}
  %0:2 = tarsel.split %x, %n, %d : (tensor<6xf32>, tensor<ui32>, tensor<si32>) -> (tensor<3xf32>, tensor<3xf32>)
  return
}

// -----

// A split into a trillion pieces is refused rather than allocated.
func.func @split_too_many_pieces(%x: tensor<1099511627776xf32>) {
  %n = tarsel.constant dense<1> : tensor<ui32>
  %d = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+2 {{split into 1099511627776 pieces exceeds the limit of 1048576 results}}
  // expected-error @+1 {{'tarsel.split' op failed to infer returned types}}
  %0 = tarsel.split %x, %n, %d : (tensor<1099511627776xf32>, tensor<ui32>, tensor<si32>) -> (tensor<1xf32>)
  return
}

// -----

func.func @split_matrix_sizes(%x: tensor<6xf32>, %n: tensor<2x2xui32>, %d: tensor<si32>) {
  // expected-error @+1 {{'tarsel.split' op operand #1 must be 0D/1D Tarsel Tensor of 16-bit unsigned integer or 32-bit unsigned integer values, but got 'tensor<2x2xui32>'}}
  %0 = tarsel.split %x, %n, %d : (tensor<6xf32>, tensor<2x2xui32>, tensor<si32>) -> (tensor<6xf32>)
  return
}

// -----

func.func @split_result_type(%x: tensor<6xf32>) {
  %n = tarsel.constant dense<6> : tensor<ui32>
  %d = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+1 {{'tarsel.split' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.split %x, %n, %d : (tensor<6xf32>, tensor<ui32>, tensor<si32>) -> (tensor<6xf16>)
  return
}

// -----

// A split with no result has no element type to compare.
func.func @split_without_results(%x: tensor<0xf32>) {
  %n = tarsel.constant dense<2> : tensor<ui32>
  %d = tarsel.constant dense<0> : tensor<si32>
  "tarsel.split"(%x, %n, %d) : (tensor<0xf32>, tensor<ui32>, tensor<si32>) -> ()
  return
}

// -----

func.func @split_empty_result_list(%x: tensor<0xf32>, %n: tensor<ui32>, %d: tensor<si32>) {
  // expected-error @+1 {{expected non-function type}}
  tarsel.split %x, %n, %d : (tensor<0xf32>, tensor<ui32>, tensor<si32>) -> ()
  return
}

// -----

func.func @slice_unranked_start(%x: tensor<4xf32>, %s: tensor<*xsi32>) {
  // expected-error @+1 {{invalid kind of type specified: expected builtin.tensor, but found 'tensor<*xsi32>'}}
  %0 = tarsel.slice %x, %s, %s, %s : (tensor<4xf32>, tensor<*xsi32>, tensor<*xsi32>, tensor<*xsi32>) -> tensor<4xf32>
  return
}

// -----

// Result types are read as types of any kind and checked by the verifier.
func.func @split_scalar_result(%x: tensor<6xf32>) {
  %n = tarsel.constant dense<6> : tensor<ui32>
  %d = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+1 {{'tarsel.split' op result #0 must be variadic of Tarsel Tensor of}}
  %0 = tarsel.split %x, %n, %d : (tensor<6xf32>, tensor<ui32>, tensor<si32>) -> (f32)
  return
}
