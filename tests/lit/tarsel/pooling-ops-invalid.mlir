// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @max_pool_2d_element(%x: tensor<1x8x32x32xf32>, %k: tensor<2xui32>, %c: tensor<i1>) {
  // expected-error @+1 {{'tarsel.max_pool_2d' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.max_pool_2d %x, %k, %k, %k, %c : (tensor<1x8x32x32xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<i1>) -> tensor<1x8x16x16xf16>
  return
}

// -----

func.func @max_pool_2d_complex(%x: tensor<1x8x32x32xcomplex<f32>>, %k: tensor<2xui32>, %c: tensor<i1>) {
  // expected-error @+1 {{'tarsel.max_pool_2d' op operand #0 must be 4D Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or f8E5M2 type or f8E4M3FN type or 8/16/32/64-bit signed integer or 8/16/32/64-bit unsigned integer values, but got 'tensor<1x8x32x32xcomplex<f32>>'}}
  %0 = tarsel.max_pool_2d %x, %k, %k, %k, %c : (tensor<1x8x32x32xcomplex<f32>>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<i1>) -> tensor<1x8x16x16xcomplex<f32>>
  return
}

// -----

func.func @max_pool_2d_three_kernels(%x: tensor<1x8x32x32xf32>, %k: tensor<3xui32>, %s: tensor<2xui32>, %c: tensor<i1>) {
  // expected-error @+1 {{'tarsel.max_pool_2d' op operand #1 must be 2-element unsigned index tensor, but got 'tensor<3xui32>'}}
  %0 = tarsel.max_pool_2d %x, %k, %s, %s, %c : (tensor<1x8x32x32xf32>, tensor<3xui32>, tensor<2xui32>, tensor<2xui32>, tensor<i1>) -> tensor<1x8x16x16xf32>
  return
}

// -----

func.func @max_pool_2d_dynamic_kernel(%x: tensor<1x8x32x32xf32>, %k: tensor<?xui32>, %s: tensor<2xui32>, %c: tensor<i1>) {
  // expected-error @+1 {{'tarsel.max_pool_2d' op operand #1 must be 2-element unsigned index tensor, but got 'tensor<?xui32>'}}
  %0 = tarsel.max_pool_2d %x, %k, %s, %s, %c : (tensor<1x8x32x32xf32>, tensor<?xui32>, tensor<2xui32>, tensor<2xui32>, tensor<i1>) -> tensor<1x8x16x16xf32>
  return
}

// -----

func.func @max_pool_2d_zero_dilation(%x: tensor<1x8x32x32xf32>, %k: tensor<2xui32>, %c: tensor<i1>) {
  %d = tarsel.constant dense<[0, 1]> : tensor<2xui32>
  // expected-error @+1 {{dilation must be > 0}}
  %0 = tarsel.max_pool_2d %x, %k, %k, %d, %c : (tensor<1x8x32x32xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<i1>) -> tensor<1x8x16x16xf32>
  return
}

// -----

func.func @max_pool_3d_zero_dilation(%x: tensor<1x8x4x4x4xf32>, %k: tensor<3xui32>, %c: tensor<i1>) {
  %d = tarsel.constant dense<[1, 1, 0]> : tensor<3xui32>
  // expected-error @+1 {{dilation must be > 0}}
  %0 = tarsel.max_pool_3d %x, %k, %k, %d, %c : (tensor<1x8x4x4x4xf32>, tensor<3xui32>, tensor<3xui32>, tensor<3xui32>, tensor<i1>) -> tensor<1x8x2x2x2xf32>
  return
}

// -----

func.func @max_pool_3d_rank4(%x: tensor<1x8x4x4xf32>, %k: tensor<3xui32>, %c: tensor<i1>) {
  // expected-error @+1 {{'tarsel.max_pool_3d' op operand #0 must be 5D Tarsel Tensor of}}
  %0 = tarsel.max_pool_3d %x, %k, %k, %k, %c : (tensor<1x8x4x4xf32>, tensor<3xui32>, tensor<3xui32>, tensor<3xui32>, tensor<i1>) -> tensor<1x8x2x2x2xf32>
  return
}

// -----

func.func @max_pool_2d_vector_ceil(%x: tensor<1x8x32x32xf32>, %k: tensor<2xui32>, %c: tensor<1xi1>) {
  // expected-error @+1 {{'tarsel.max_pool_2d' op operand #4 must be 0D Tarsel Tensor of Boolean type. values, but got 'tensor<1xi1>'}}
  %0 = tarsel.max_pool_2d %x, %k, %k, %k, %c : (tensor<1x8x32x32xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<1xi1>) -> tensor<1x8x16x16xf32>
  return
}

// -----

func.func @max_pool_2d_unranked_result(%x: tensor<1x8x32x32xf32>, %k: tensor<2xui32>, %c: tensor<i1>) {
  // expected-error @+1 {{invalid kind of type specified: expected builtin.tensor, but found 'tensor<*xf32>'}}
  %0 = tarsel.max_pool_2d %x, %k, %k, %k, %c : (tensor<1x8x32x32xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<i1>) -> tensor<*xf32>
  return
}

// -----

func.func @sum_pool_zero_kernel(%x: tensor<1x3x8x8xf32>) {
  %k = tarsel.constant dense<[0, 3]> : tensor<2xui32>
  %s = tarsel.constant dense<[1, 0]> : tensor<2xui32>
  %d = tarsel.constant dense<1> : tensor<2xui32>
  // The kernel is reported before the strides.
  // expected-error @+1 {{kernel_size must be > 0}}
  %0 = tarsel.sum_pool_2d %x, %k, %s, %d : (tensor<1x3x8x8xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>) -> tensor<1x3x?x?xf32>
  return
}

// -----

func.func @sum_pool_zero_stride(%x: tensor<1x3x8x8xf32>) {
  %k = tarsel.constant dense<2> : tensor<2xui32>
  %s = tarsel.constant dense<[1, 0]> : tensor<2xui32>
  // expected-error @+1 {{strides must be > 0}}
  %0 = tarsel.sum_pool_2d %x, %k, %s, %k : (tensor<1x3x8x8xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>) -> tensor<1x3x?x?xf32>
  return
}

// -----

func.func @sum_pool_zero_dilation(%x: tensor<1x3x8x8xf32>) {
  %k = tarsel.constant dense<2> : tensor<2xui32>
  %d = tarsel.constant dense<[0, 1]> : tensor<2xui32>
  // expected-error @+1 {{dilation must be >= 1}}
  %0 = tarsel.sum_pool_2d %x, %k, %k, %d : (tensor<1x3x8x8xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>) -> tensor<1x3x?x?xf32>
  return
}

// -----

// A window larger than its input fits nowhere: inference fails.
func.func @sum_pool_window_too_large(%x: tensor<1x3x2x8xf32>) {
  %k = tarsel.constant dense<3> : tensor<2xui32>
  %s = tarsel.constant dense<2> : tensor<2xui32>
  %d = tarsel.constant dense<1> : tensor<2xui32>
  // expected-error @+3 {{computed output size of spatial dimension 0 is below 1; the window is larger than the input}}
  // expected-error @+2 {{fails to infer the type of sum_pool_2d op}}
  // expected-error @+1 {{'tarsel.sum_pool_2d' op failed to infer returned types}}
  %0 = tarsel.sum_pool_2d %x, %k, %s, %d : (tensor<1x3x2x8xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>) -> tensor<1x3x1x3xf32>
  return
}

// -----

func.func @sum_pool_3d_complex(%x: tensor<1x3x4x4x4xcomplex<f32>>, %k: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.sum_pool_3d' op operand #0 must be 5D Tarsel Tensor of}}
  %0 = tarsel.sum_pool_3d %x, %k, %k, %k : (tensor<1x3x4x4x4xcomplex<f32>>, tensor<3xui32>, tensor<3xui32>, tensor<3xui32>) -> tensor<1x3x?x?x?xcomplex<f32>>
  return
}

// -----

func.func @sum_pool_signed_kernel(%x: tensor<1x3x8x8xf32>, %k: tensor<2xi32>) {
  // expected-error @+1 {{'tarsel.sum_pool_2d' op operand #1 must be 2-element unsigned index tensor, but got 'tensor<2xi32>'}}
  %0 = tarsel.sum_pool_2d %x, %k, %k, %k : (tensor<1x3x8x8xf32>, tensor<2xi32>, tensor<2xi32>, tensor<2xi32>) -> tensor<1x3x?x?xf32>
  return
}

// -----

func.func @sum_pool_element(%x: tensor<1x3x8x8xf32>, %k: tensor<2xui32>) {
  // expected-error @+1 {{'tarsel.sum_pool_2d' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.sum_pool_2d %x, %k, %k, %k : (tensor<1x3x8x8xf32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>) -> tensor<1x3x?x?xf16>
  return
}
