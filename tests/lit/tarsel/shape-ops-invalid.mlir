// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @concat_axis_only(%k: tensor<si32>) {
  // expected-error @+1 {{'tarsel.concat' op failed to verify that Operation must have at least two operands.}}
  %0 = "tarsel.concat"(%k) : (tensor<si32>) -> tensor<2xf32>
  return
}

// -----

func.func @concat_no_operand() {
  // expected-error @+1 {{'tarsel.concat' op expected 1 or more operands, but found 0}}
  %0 = "tarsel.concat"() : () -> tensor<2xf32>
  return
}

// -----

func.func @concat_vector_axis(%k: tensor<1xsi32>, %a: tensor<2xf32>) {
  // expected-error @+1 {{'tarsel.concat' op operand #0 must be 0D Tarsel Tensor of Index type. values, but got 'tensor<1xsi32>'}}
  %0 = tarsel.concat %k, %a : (tensor<1xsi32>, tensor<2xf32>) -> tensor<2xf32>
  return
}

// -----

func.func @concat_second_input(%k: tensor<si32>, %a: tensor<2xf32>, %b: tensor<2xindex>) {
  // expected-error @+1 {{'tarsel.concat' op operand #2 must be variadic of Tarsel Tensor of}}
  %0 = tarsel.concat %k, %a, %b : (tensor<si32>, tensor<2xf32>, tensor<2xindex>) -> tensor<4xf32>
  return
}

// -----

func.func @concat_unranked_axis(%k: tensor<*xsi32>, %a: tensor<2xf32>) {
  // expected-error @+1 {{invalid kind of type specified: expected builtin.tensor, but found 'tensor<*xsi32>'}}
  %0 = tarsel.concat %k, %a : (tensor<*xsi32>, tensor<2xf32>) -> tensor<2xf32>
  return
}

// -----

// With a constant axis the declared type must be the inferred one.
func.func @concat_other_result(%a: tensor<2x3xf32>, %b: tensor<2x3xf32>) {
  %k = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+2 {{inferred return types did not match actual return types}}
  // expected-error @+1 {{'tarsel.concat' op failed to infer returned types}}
  %0 = tarsel.concat %k, %a, %b : (tensor<si32>, tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<?x3xf32>
  return
}

// -----

func.func @concat_other_extents(%a: tensor<2x3xf32>, %b: tensor<2x4xf32>) {
  %k = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+2 {{expected all input shapes to match along all dimensions other than the concat dimension}}
  // expected-error @+1 {{'tarsel.concat' op failed to infer returned types}}
  %0 = tarsel.concat %k, %a, %b : (tensor<si32>, tensor<2x3xf32>, tensor<2x4xf32>) -> tensor<4x3xf32>
  return
}

// -----

func.func @concat_other_elements(%a: tensor<2xf32>, %b: tensor<2xf16>) {
  %k = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+2 {{expected the same element type for all inputs to concat}}
  // expected-error @+1 {{'tarsel.concat' op failed to infer returned types}}
  %0 = tarsel.concat %k, %a, %b : (tensor<si32>, tensor<2xf32>, tensor<2xf16>) -> tensor<4xf32>
  return
}

// -----

func.func @concat_other_rank(%a: tensor<f32>, %b: tensor<2x2xf32>) {
  %k = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+2 {{expected all input tensors to have the same rank}}
  // expected-error @+1 {{'tarsel.concat' op failed to infer returned types}}
  %0 = tarsel.concat %k, %a, %b : (tensor<si32>, tensor<f32>, tensor<2x2xf32>) -> tensor<3x2xf32>
  return
}

// -----

func.func @expand_dims_axis_beyond_the_result(%x: tensor<4x5xf32>) {
  %c = tarsel.constant dense<3> : tensor<1xsi32>
  // expected-error @+3 {{invalid axis: 3.}}
  // expected-error @+2 {{fails to infer the type of expandDims op}}
  // expected-error @+1 {{'tarsel.expand_dims' op failed to infer returned types}}
  %0 = tarsel.expand_dims %x, %c : (tensor<4x5xf32>, tensor<1xsi32>) to tensor<4x5x1xf32>
  return
}

// -----

func.func @expand_dims_element_type(%x: tensor<4x5xf32>, %a: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.expand_dims' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.expand_dims %x, %a : (tensor<4x5xf32>, tensor<1xsi32>) to tensor<1x4x5xf16>
  return
}

// -----

func.func @expand_dims_dynamic_axes_length(%x: tensor<4x5xf32>, %a: tensor<?xsi32>) {
  // expected-error @+3 {{cannot infer output type: axes length is dynamic}}
  // expected-error @+2 {{fails to infer the type of expandDims op}}
  // expected-error @+1 {{'tarsel.expand_dims' op failed to infer returned types}}
  %0 = tarsel.expand_dims %x, %a : (tensor<4x5xf32>, tensor<?xsi32>) to tensor<?x?x?xf32>
  return
}

// -----

func.func @reshape_shape_of_unknown_length(%x: tensor<2x3xf32>, %s: tensor<?xsi32>) {
  // expected-error @+1 {{'tarsel.reshape' op shape tensor size must be statically known}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<?xsi32>) -> tensor<3x2xf32>
  return
}

// -----

func.func @reshape_float_shape(%x: tensor<2x3xf32>, %s: tensor<2xf32>) {
  // expected-error @+1 {{'tarsel.reshape' op operand #1 must be 1D Tarsel Tensor of Index type. values or 1D Tarsel Tensor of 16-bit unsigned integer or 32-bit unsigned integer values, but got 'tensor<2xf32>'}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<2xf32>) -> tensor<3x2xf32>
  return
}

// -----

func.func @reshape_two_deduced_sizes(%x: tensor<2x3xf32>) {
  %s = tarsel.constant dense<[-1, -1]> : tensor<2xsi32>
  // expected-error @+1 {{'tarsel.reshape' op more than one dynamic dimension in target shape}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<2xsi32>) -> tensor<?x?xf32>
  return
}

// -----

func.func @reshape_negative_size(%x: tensor<2x3xf32>) {
  %s = tarsel.constant dense<[3, -2]> : tensor<2xsi32>
  // expected-error @+1 {{'tarsel.reshape' op reshape dimensions must be positive or -1}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<2xsi32>) -> tensor<3x2xf32>
  return
}

// -----

func.func @reshape_zero_size(%x: tensor<2x3xf32>) {
  %s = tarsel.constant dense<[0, 6]> : tensor<2xsi32>
  // expected-error @+1 {{'tarsel.reshape' op 0 is an invalid dimension size}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<2xsi32>) -> tensor<0x6xf32>
  return
}

// -----

func.func @reshape_zero_unsigned_size(%x: tensor<2x3xf32>) {
  %s = tarsel.constant dense<[6, 0]> : tensor<2xui32>
  // expected-error @+1 {{'tarsel.reshape' op 0 is an invalid dimension size}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<6x0xf32>
  return
}

// -----

func.func @reshape_other_element_count(%x: tensor<2x3xf32>) {
  %s = tarsel.constant dense<[5, 5]> : tensor<2xui32>
  // expected-error @+1 {{'tarsel.reshape' op total number of elements must be preserved in reshape}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<5x5xf32>
  return
}

// -----

func.func @reshape_indivisible_count(%x: tensor<2x3xf32>) {
  %s = tarsel.constant dense<[4, -1]> : tensor<2xsi32>
  // expected-error @+1 {{'tarsel.reshape' op total number of elements incompatible with target shape}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<2xsi32>) -> tensor<4x?xf32>
  return
}

// -----

func.func @reshape_declared_size_against_inferred(%x: tensor<2x3xf32>) {
  %s = tarsel.constant dense<[6, 1]> : tensor<2xui32>
  // expected-error @+2 {{return type #0 dimension #0 mismatch: existing dimension size 3 does not match inferred dimension size 6}}
  // expected-error @+1 {{'tarsel.reshape' op failed to infer returned types}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<3x2xf32>
  return
}

// -----

func.func @reshape_declared_rank_against_inferred(%x: tensor<2x3xf32>) {
  %s = tarsel.constant dense<6> : tensor<1xui32>
  // expected-error @+2 {{return type #0 rank mismatch: existing rank 2 does not match inferred rank 1}}
  // expected-error @+1 {{'tarsel.reshape' op failed to infer returned types}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<1xui32>) -> tensor<3x2xf32>
  return
}

// -----

func.func @reshape_result_element_type(%x: tensor<2x3xf32>, %s: tensor<2xui32>) {
  // expected-error @+1 {{'tarsel.reshape' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<3x2xf16>
  return
}
