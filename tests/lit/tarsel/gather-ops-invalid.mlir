// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @along_other_extent(%x: tensor<3x4xf32>, %i: tensor<3x7xsi32>) {
  %k = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+1 {{'tarsel.gather_along_axis' op Input shape[1] is 4, but indices shape [1] is 7}}
  %0 = tarsel.gather_along_axis %x at %i along %k : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<si32>) to tensor<3x7xf32>
  return
}

// -----

func.func @along_axis_out_of_range(%x: tensor<3x4xf32>, %i: tensor<3x7xsi32>) {
  %k = tarsel.constant dense<2> : tensor<si32>
  // expected-error @+1 {{'tarsel.gather_along_axis' op Invalid axis 2 when the input has rank 2}}
  %0 = tarsel.gather_along_axis %x at %i along %k : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<si32>) to tensor<3x7xf32>
  return
}

// -----

func.func @along_axis_below_range(%x: tensor<3x4xf32>, %i: tensor<3x7xsi32>) {
  %k = tarsel.constant dense<-3> : tensor<si32>
  // expected-error @+1 {{'tarsel.gather_along_axis' op Invalid axis -3 when the input has rank 2}}
  %0 = tarsel.gather_along_axis %x at %i along %k : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<si32>) to tensor<3x7xf32>
  return
}

// -----

func.func @along_other_rank(%x: tensor<3x4xf32>, %i: tensor<3x4x1xsi32>, %k: tensor<si32>) {
  // expected-error @+1 {{'tarsel.gather_along_axis' op input must have the same rank as indices, but got input with rank 2 and indices with rank 3}}
  %0 = tarsel.gather_along_axis %x at %i along %k : (tensor<3x4xf32>, tensor<3x4x1xsi32>, tensor<si32>) to tensor<3x4x1xf32>
  return
}

// -----

// A scalar input fails at once.
func.func @along_scalar(%x: tensor<f32>, %i: tensor<si32>, %k: tensor<si32>) {
  // expected-error @+1 {{'tarsel.gather_along_axis' op input rank must be >= 1, but got 0}}
  %0 = tarsel.gather_along_axis %x at %i along %k : (tensor<f32>, tensor<si32>, tensor<si32>) to tensor<f32>
  return
}

// -----

func.func @along_result_shape(%x: tensor<3x4xf32>, %i: tensor<3x7xsi32>, %k: tensor<si32>) {
  // expected-error @+1 {{'tarsel.gather_along_axis' op failed to verify that Result 0 and operand 1 must have the same shape.}}
  %0 = tarsel.gather_along_axis %x at %i along %k : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<si32>) to tensor<3x8xf32>
  return
}

// -----

func.func @along_vector_axis(%x: tensor<3x4xf32>, %i: tensor<3x7xsi32>, %k: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.gather_along_axis' op operand #2 must be 0D Tarsel Tensor of Index type. values, but got 'tensor<1xsi32>'}}
  %0 = tarsel.gather_along_axis %x at %i along %k : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<1xsi32>) to tensor<3x7xf32>
  return
}

// -----

func.func @nd_output_shape(%x: tensor<4x5x6xf32>, %i: tensor<2x3x2xsi32>) {
  // expected-error @+1 {{'tarsel.gather_nd' op output shape[2] is 7 expect it to be 6}}
  %0 = tarsel.gather_nd %x at %i : (tensor<4x5x6xf32>, tensor<2x3x2xsi32>) to tensor<2x3x7xf32>
  return
}

// -----

// A dynamic extent matches only a dynamic one.
func.func @nd_dynamic_output(%x: tensor<4x5x6xf32>, %i: tensor<2x3x2xsi32>) {
  // expected-error @+1 {{'tarsel.gather_nd' op output shape[0] is -9223372036854775808 expect it to be 2}}
  %0 = tarsel.gather_nd %x at %i : (tensor<4x5x6xf32>, tensor<2x3x2xsi32>) to tensor<?x3x6xf32>
  return
}

// -----

func.func @nd_output_rank(%x: tensor<4x5x6xf32>, %i: tensor<2x3x2xsi32>) {
  // expected-error @+1 {{'tarsel.gather_nd' op output rank is 2 expected rank is 3}}
  %0 = tarsel.gather_nd %x at %i : (tensor<4x5x6xf32>, tensor<2x3x2xsi32>) to tensor<2x3xf32>
  return
}

// -----

func.func @nd_too_deep(%x: tensor<4x5x6xf32>, %i: tensor<2x4xsi32>) {
  // expected-error @+1 {{'tarsel.gather_nd' op innermost dimension of indices 4 > input rank 3}}
  %0 = tarsel.gather_nd %x at %i : (tensor<4x5x6xf32>, tensor<2x4xsi32>) to tensor<2xf32>
  return
}

// -----

// Rank-0 indices have no innermost extent to read.
func.func @nd_scalar_indices(%x: tensor<4x5x6xf32>, %i: tensor<si32>) {
  // expected-error @+1 {{'tarsel.gather_nd' op indices rank must be >= 1}}
  %0 = tarsel.gather_nd %x at %i : (tensor<4x5x6xf32>, tensor<si32>) to tensor<4x5x6xf32>
  return
}

// -----

func.func @nd_dynamic_depth(%x: tensor<4x5x6xf32>, %i: tensor<2x?xsi32>) {
  // expected-error @+1 {{'tarsel.gather_nd' op innermost dimension of indices must be static}}
  %0 = tarsel.gather_nd %x at %i : (tensor<4x5x6xf32>, tensor<2x?xsi32>) to tensor<2x6xf32>
  return
}

// -----

func.func @nd_scalar_input(%x: tensor<f32>, %i: tensor<2x0xsi32>) {
  // expected-error @+1 {{'tarsel.gather_nd' op input rank must be >= 1}}
  %0 = tarsel.gather_nd %x at %i : (tensor<f32>, tensor<2x0xsi32>) to tensor<2xf32>
  return
}

// -----

func.func @nd_element_type(%x: tensor<4x5x6xf32>, %i: tensor<2x3x2xsi32>) {
  // expected-error @+1 {{'tarsel.gather_nd' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.gather_nd %x at %i : (tensor<4x5x6xf32>, tensor<2x3x2xsi32>) to tensor<2x3x6xf16>
  return
}
