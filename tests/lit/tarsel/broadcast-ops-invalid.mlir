// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// The element type is checked before the rank.
func.func @in_dims_element_type(%x: tensor<4xf32>, %d: tensor<1xui32>, %a: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.broadcast_in_dims' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<4xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<2x4xf16>
  return
}

// -----

func.func @in_dims_rank(%x: tensor<4xf32>, %d: tensor<1xui32>, %a: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.broadcast_in_dims' op failed to verify that Result 0 and operand 0 must have the same rank.}}
  %0 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<4xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<2x4xf32>
  return
}

// -----

func.func @in_dims_fewer_elements(%x: tensor<4xf32>, %d: tensor<1xui32>, %a: tensor<1xsi32>) {
  // expected-error @+1 {{broadcast_in_dims op is decreasing number of elements. Input type 'tensor<4xf32>' output type 'tensor<2xf32>'}}
  %0 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<4xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<2xf32>
  return
}

// -----

func.func @in_dims_signless_sizes(%x: tensor<4xf32>, %d: tensor<2xi32>, %a: tensor<2xsi32>) {
  // expected-error @+1 {{'tarsel.broadcast_in_dims' op operand #1 must be 1D Tarsel Tensor of 16-bit unsigned integer or 32-bit unsigned integer values, but got 'tensor<2xi32>'}}
  %0 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<4xf32>, tensor<2xi32>, tensor<2xsi32>) -> tensor<4xf32>
  return
}

// -----

func.func @in_dims_index_axes(%x: tensor<4xf32>, %d: tensor<2xui32>, %a: tensor<2xindex>) {
  // expected-error @+1 {{'tarsel.broadcast_in_dims' op operand #2 must be 1D Tarsel Tensor of Index type. values, but got 'tensor<2xindex>'}}
  %0 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<4xf32>, tensor<2xui32>, tensor<2xindex>) -> tensor<4xf32>
  return
}

// -----

func.func @in_dims_unranked_sizes(%x: tensor<4xf32>, %d: tensor<*xui32>, %a: tensor<1xsi32>) {
  // expected-error @+1 {{invalid kind of type specified: expected builtin.tensor, but found 'tensor<*xui32>'}}
  %0 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<4xf32>, tensor<*xui32>, tensor<1xsi32>) -> tensor<4xf32>
  return
}

// -----

func.func @in_dims_unranked_input(%x: tensor<*xf32>, %d: tensor<1xui32>, %a: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.broadcast_in_dims' op operand #0 must be Tarsel Tensor of}}
  %0 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<*xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<4xf32>
  return
}

// -----

func.func @in_dims_axis_out_of_bounds(%x: tensor<1x4xf32>) {
  %d = tarsel.constant dense<3> : tensor<1xui32>
  %a = tarsel.constant dense<2> : tensor<1xsi32>
  // expected-error @+3 {{axis out of bounds}}
  // expected-error @+2 {{fails to infer the type of broadcast_in_dims op}}
  // expected-error @+1 {{'tarsel.broadcast_in_dims' op failed to infer returned types}}
  %0 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<1x4xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<3x4xf32>
  return
}

// -----

func.func @in_dims_lists_of_other_lengths(%x: tensor<1x4xf32>) {
  %d = tarsel.constant dense<[3, 5]> : tensor<2xui32>
  %a = tarsel.constant dense<0> : tensor<1xsi32>
  // expected-error @+3 {{dim_sizes and axes must have the same length}}
  // expected-error @+2 {{fails to infer the type of broadcast_in_dims op}}
  // expected-error @+1 {{'tarsel.broadcast_in_dims' op failed to infer returned types}}
  %0 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<1x4xf32>, tensor<2xui32>, tensor<1xsi32>) -> tensor<3x4xf32>
  return
}

// -----

func.func @to_signed_shape(%x: tensor<3xf32>, %s: tensor<2xsi32>) {
  // expected-error @+1 {{'tarsel.broadcast_to' op operand #1 must be 1D Tarsel Tensor of 16-bit unsigned integer or 32-bit unsigned integer values, but got 'tensor<2xsi32>'}}
  %0 = tarsel.broadcast_to %x, %s : (tensor<3xf32>, tensor<2xsi32>) -> tensor<2x3xf32>
  return
}

// -----

func.func @to_two_operands(%x: tensor<3xf32>) {
  // expected-error @+1 {{'tarsel.broadcast_to' op expected 2 operands, but found 1}}
  %0 = "tarsel.broadcast_to"(%x) : (tensor<3xf32>) -> tensor<2x3xf32>
  return
}

// -----

func.func @shapes_unranked_result(%a: tensor<2xui32>) {
  // expected-error @+1 {{invalid kind of type specified: expected builtin.tensor, but found 'tensor<*xui32>'}}
  %0 = tarsel.broadcast_shapes %a, %a : (tensor<2xui32>, tensor<2xui32>) -> tensor<*xui32>
  return
}

// -----

func.func @shapes_signed(%a: tensor<2xui32>, %b: tensor<2xsi32>) {
  // expected-error @+1 {{'tarsel.broadcast_shapes' op operand #1 must be 1D Tarsel Tensor of 16-bit unsigned integer or 32-bit unsigned integer values, but got 'tensor<2xsi32>'}}
  %0 = tarsel.broadcast_shapes %a, %b : (tensor<2xui32>, tensor<2xsi32>) -> tensor<2xui32>
  return
}

// -----

// The result type must be exactly tensor<rank x ui32>.
func.func @get_shape_of_ui16(%x: tensor<4x5xf32>) {
  // expected-error @+2 {{'tarsel.get_shape' op inferred type(s) 'tensor<2xui32>' are incompatible with return type(s) of operation 'tensor<2xui16>'}}
  // expected-error @+1 {{'tarsel.get_shape' op failed to infer returned types}}
  %0 = tarsel.get_shape %x : tensor<4x5xf32> -> tensor<2xui16>
  return
}

// -----

func.func @get_shape_of_other_length(%x: tensor<4x5xf32>) {
  // expected-error @+2 {{'tarsel.get_shape' op inferred type(s) 'tensor<2xui32>' are incompatible with return type(s) of operation 'tensor<3xui32>'}}
  // expected-error @+1 {{'tarsel.get_shape' op failed to infer returned types}}
  %0 = tarsel.get_shape %x : tensor<4x5xf32> -> tensor<3xui32>
  return
}
