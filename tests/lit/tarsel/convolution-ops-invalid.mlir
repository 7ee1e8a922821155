// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @conv2d_mixed_elements(%x: tensor<1x3x8x8xf32>, %w: tensor<4x3x3x3xf16>, %s: tensor<2xui32>, %g: tensor<ui32>) {
  // expected-error @+1 {{'tarsel.conv2d' op failed to verify that Operands should have same element type.}}
  %0 = tarsel.conv2d %x, %w, %s, %s, %g : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf16>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x?x?xf32>
  return
}

// -----

func.func @conv2d_three_strides(%x: tensor<1x3x8x8xf32>, %w: tensor<4x3x3x3xf32>, %s: tensor<3xui32>, %d: tensor<2xui32>, %g: tensor<ui32>) {
  // expected-error @+1 {{expect 2 elements in strides}}
  %0 = tarsel.conv2d %x, %w, %s, %d, %g : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf32>, tensor<3xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x?x?xf32>
  return
}

// -----

func.func @conv2d_signed_strides(%x: tensor<1x3x8x8xf32>, %w: tensor<4x3x3x3xf32>, %s: tensor<2xsi32>, %g: tensor<ui32>) {
  // expected-error @+1 {{'tarsel.conv2d' op operand #2 must be 1D Tarsel Tensor of 16-bit unsigned integer or 32-bit unsigned integer values, but got 'tensor<2xsi32>'}}
  %0 = tarsel.conv2d %x, %w, %s, %s, %g : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf32>, tensor<2xsi32>, tensor<2xsi32>, tensor<ui32>) -> tensor<1x4x?x?xf32>
  return
}

// -----

func.func @conv3d_two_strides(%x: tensor<1x3x8x8x8xf32>, %w: tensor<4x3x3x3x3xf32>, %s: tensor<2xui32>, %d: tensor<3xui32>, %g: tensor<ui32>) {
  // expected-error @+1 {{'tarsel.conv3d' op operand #2 must be 3-element unsigned index tensor, but got 'tensor<2xui32>'}}
  %0 = tarsel.conv3d %x, %w, %s, %d, %g : (tensor<1x3x8x8x8xf32>, tensor<4x3x3x3x3xf32>, tensor<2xui32>, tensor<3xui32>, tensor<ui32>) -> tensor<1x4x?x?x?xf32>
  return
}

// -----

func.func @conv2d_unranked_input(%x: tensor<*xf32>, %w: tensor<4x3x3x3xf32>, %s: tensor<2xui32>, %g: tensor<ui32>) {
  // expected-error @+1 {{invalid kind of type specified: expected builtin.tensor, but found 'tensor<*xf32>'}}
  %0 = tarsel.conv2d %x, %w, %s, %s, %g : (tensor<*xf32>, tensor<4x3x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x?x?xf32>
  return
}

// -----

func.func @conv2d_unranked_result(%x: tensor<1x3x8x8xf32>, %w: tensor<4x3x3x3xf32>, %s: tensor<2xui32>, %g: tensor<ui32>) {
  // expected-error @+1 {{'tarsel.conv2d' op result #0 must be Tarsel Tensor of}}
  %0 = tarsel.conv2d %x, %w, %s, %s, %g : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<*xf32>
  return
}

// -----

func.func @conv2d_groups_not_dividing(%x: tensor<1x5x8x8xf32>, %w: tensor<4x2x3x3xf32>) {
  %c1 = tarsel.constant dense<1> : tensor<2xui32>
  %g2 = tarsel.constant dense<2> : tensor<ui32>
  // expected-error @+3 {{either groups value is non-positive or in_channels is not a multiple of groups}}
  // expected-error @+2 {{fails to infer the type of conv2d op}}
  // expected-error @+1 {{'tarsel.conv2d' op failed to infer returned types}}
  %0 = tarsel.conv2d %x, %w, %c1, %c1, %g2 : (tensor<1x5x8x8xf32>, tensor<4x2x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x6x6xf32>
  return
}

// -----

func.func @conv2d_computed_groups(%x: tensor<1x3x8x8xf32>, %w: tensor<4x3x3x3xf32>, %g: tensor<ui32>) {
  %c1 = tarsel.constant dense<1> : tensor<2xui32>
  // expected-error @+3 {{groups must be a constant}}
  // expected-error @+2 {{fails to infer the type of conv2d op}}
  // expected-error @+1 {{'tarsel.conv2d' op failed to infer returned types}}
  %0 = tarsel.conv2d %x, %w, %c1, %c1, %g : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x6x6xf32>
  return
}

// -----

func.func @conv2d_kernel_too_large(%x: tensor<1x3x2x8xf32>, %w: tensor<4x3x3x3xf32>) {
  %c1 = tarsel.constant dense<1> : tensor<2xui32>
  %g1 = tarsel.constant dense<1> : tensor<ui32>
  // expected-error @+3 {{computed output height is non-positive; input spatial dimension is too small for the kernel and dilation without padding}}
  // expected-error @+2 {{fails to infer the type of conv2d op}}
  // expected-error @+1 {{'tarsel.conv2d' op failed to infer returned types}}
  %0 = tarsel.conv2d %x, %w, %c1, %c1, %g1 : (tensor<1x3x2x8xf32>, tensor<4x3x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x?x6xf32>
  return
}

// -----

func.func @conv3d_zero_dilation(%x: tensor<1x3x8x8x8xf32>, %w: tensor<4x3x3x3x3xf32>) {
  %c1 = tarsel.constant dense<1> : tensor<3xui32>
  %d = tarsel.constant dense<[1, 0, 1]> : tensor<3xui32>
  %g1 = tarsel.constant dense<1> : tensor<ui32>
  // expected-error @+3 {{dilation values must be positive}}
  // expected-error @+2 {{fails to infer the type of conv3d op}}
  // expected-error @+1 {{'tarsel.conv3d' op failed to infer returned types}}
  %0 = tarsel.conv3d %x, %w, %c1, %d, %g1 : (tensor<1x3x8x8x8xf32>, tensor<4x3x3x3x3xf32>, tensor<3xui32>, tensor<3xui32>, tensor<ui32>) -> tensor<1x4x6x6x6xf32>
  return
}

// -----

func.func @conv_transpose2d_six_operands(%x: tensor<1x6x4x4xf32>, %w: tensor<6x2x3x3xf32>, %p: tensor<2xui32>) {
  // expected-error @+1 {{'tarsel.conv_transpose2d' op expected 7 operands, but found 6}}
  %0 = "tarsel.conv_transpose2d"(%x, %w, %p, %p, %p, %p) : (tensor<1x6x4x4xf32>, tensor<6x2x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>) -> tensor<1x6x9x9xf32>
  return
}

// -----

func.func @conv_transpose2d_groups(%x: tensor<1x6x4x4xf32>, %w: tensor<6x2x3x3xf32>, %p: tensor<2xui32>) {
  %g = tarsel.constant dense<4> : tensor<ui32>
  // expected-error @+1 {{Number of input channels should be divisible by groupSize in conv_transpose.}}
  %0 = tarsel.conv_transpose2d %x, %w, %p, %p, %p, %p, %g : (tensor<1x6x4x4xf32>, tensor<6x2x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x6x9x9xf32>
  return
}

// -----

// A group count of 0 is refused, never divided by.
func.func @conv_transpose2d_zero_groups(%x: tensor<1x6x4x4xf32>, %w: tensor<6x2x3x3xf32>, %p: tensor<2xui32>) {
  %g = tarsel.constant dense<0> : tensor<ui32>
  // expected-error @+1 {{groupSize must be positive in conv_transpose.}}
  %0 = tarsel.conv_transpose2d %x, %w, %p, %p, %p, %p, %g : (tensor<1x6x4x4xf32>, tensor<6x2x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x6x9x9xf32>
  return
}

// -----

func.func @conv_transpose2d_batch(%x: tensor<2x6x4x4xf32>, %w: tensor<6x2x3x3xf32>, %p: tensor<2xui32>, %g: tensor<ui32>) {
  // expected-error @+1 {{First dimension should match for input and output in the op.}}
  %0 = tarsel.conv_transpose2d %x, %w, %p, %p, %p, %p, %g : (tensor<2x6x4x4xf32>, tensor<6x2x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<3x6x9x9xf32>
  return
}

// -----

func.func @conv_transpose2d_output_pad(%x: tensor<1x6x4x4xf32>, %w: tensor<6x2x3x3xf32>, %p: tensor<2xui32>, %o: tensor<3xui32>, %g: tensor<ui32>) {
  // expected-error @+1 {{expect 2 elements in output_pad}}
  %0 = tarsel.conv_transpose2d %x, %w, %p, %p, %p, %o, %g : (tensor<1x6x4x4xf32>, tensor<6x2x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<3xui32>, tensor<ui32>) -> tensor<1x6x9x9xf32>
  return
}

// -----

func.func @conv_transpose2d_padding_count(%x: tensor<1x6x4x4xf32>, %w: tensor<6x2x3x3xf32>, %p: tensor<2xui32>, %q: tensor<4xui32>, %g: tensor<ui32>) {
  // expected-error @+1 {{expect 2 elements in padding}}
  %0 = tarsel.conv_transpose2d %x, %w, %p, %q, %p, %p, %g : (tensor<1x6x4x4xf32>, tensor<6x2x3x3xf32>, tensor<2xui32>, tensor<4xui32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x6x9x9xf32>
  return
}

// -----

func.func @conv_transpose3d_groups(%x: tensor<1x6x2x2x2xf32>, %w: tensor<6x1x2x2x2xf32>, %p: tensor<3xui32>) {
  %g = tarsel.constant dense<4> : tensor<ui16>
  // expected-error @+1 {{Number of input channels should be divisible by groupSize in conv_transpose.}}
  %0 = tarsel.conv_transpose3d %x, %w, %p, %p, %p, %p, %g : (tensor<1x6x2x2x2xf32>, tensor<6x1x2x2x2xf32>, tensor<3xui32>, tensor<3xui32>, tensor<3xui32>, tensor<3xui32>, tensor<ui16>) -> tensor<1x6x3x3x3xf32>
  return
}
