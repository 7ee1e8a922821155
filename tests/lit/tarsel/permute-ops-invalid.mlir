// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @reverse_too_many(%x: tensor<2x3xf32>, %d: tensor<3xsi32>) {
  // expected-error @+1 {{ number of dimensions 3 must be <= input rank 2}}
  %0 = tarsel.reverse %x, %d : (tensor<2x3xf32>, tensor<3xsi32>) -> tensor<2x3xf32>
  return
}

// -----

func.func @reverse_twice(%x: tensor<2x3xf32>) {
  %d = tarsel.constant dense<[0, 0]> : tensor<2xsi32>
  // expected-error @+1 {{ dimension 0 is specified more than once in dimensions operand}}
  %0 = tarsel.reverse %x, %d : (tensor<2x3xf32>, tensor<2xsi32>) -> tensor<2x3xf32>
  return
}

// -----

func.func @reverse_below_range(%x: tensor<2x3xf32>) {
  %d = tarsel.constant dense<-3> : tensor<1xsi16>
  // expected-error @+1 {{ dimension -3 is beyond the legal range [-2, 2)}}
  %0 = tarsel.reverse %x, %d : (tensor<2x3xf32>, tensor<1xsi16>) -> tensor<2x3xf32>
  return
}

// -----

func.func @reverse_above_range(%x: tensor<2x3xf32>) {
  %d = tarsel.constant dense<[0, 2]> : tensor<2xsi32>
  // expected-error @+1 {{ dimension 2 is beyond the legal range [-2, 2)}}
  %0 = tarsel.reverse %x, %d : (tensor<2x3xf32>, tensor<2xsi32>) -> tensor<2x3xf32>
  return
}

// -----

func.func @reverse_other_shape(%x: tensor<2x3xf32>, %d: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.reverse' op failed to verify that Result 0 and operand 0 must have the same shape.}}
  %0 = tarsel.reverse %x, %d : (tensor<2x3xf32>, tensor<1xsi32>) -> tensor<3x2xf32>
  return
}

// -----

func.func @tile_too_many(%x: tensor<2x3xf32>, %d: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.tile' op number of elements in dims must be less than or equal to input rank}}
  %0 = tarsel.tile %x, %d : (tensor<2x3xf32>, tensor<3xui32>) -> tensor<2x3xf32>
  return
}

// -----

func.func @tile_negative(%x: tensor<2x3xf32>) {
  %d = tarsel.constant dense<[1, 4294967295]> : tensor<2xui32>
  // expected-error @+3 {{negative values are not allowed in dims}}
  // expected-error @+2 {{fails to infer the type of tile op}}
  // expected-error @+1 {{'tarsel.tile' op failed to infer returned types}}
  %0 = tarsel.tile %x, %d : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
  return
}

// -----

// A repeated size beyond 64 bits is refused.
func.func @tile_overflow(%x: tensor<4611686018427387904xf32>) {
  %d = tarsel.constant dense<4> : tensor<1xui32>
  // expected-error @+3 {{tiled dimension size is too large}}
  // expected-error @+2 {{fails to infer the type of tile op}}
  // expected-error @+1 {{'tarsel.tile' op failed to infer returned types}}
  %0 = tarsel.tile %x, %d : (tensor<4611686018427387904xf32>, tensor<1xui32>) -> tensor<?xf32>
  return
}

// -----

func.func @tile_unranked(%x: tensor<*xf32>, %d: tensor<1xui32>) {
  // expected-error @+1 {{'tarsel.tile' op operand #0 must be Tarsel Tensor of}}
  %0 = tarsel.tile %x, %d : (tensor<*xf32>, tensor<1xui32>) -> tensor<*xf32>
  return
}

// -----

func.func @transpose_mismatch(%x: tensor<2x3x4xf32>) {
  %p = tarsel.constant dense<[2, 0, 1]> : tensor<3xui32>
  // expected-error @+1 {{'tarsel.transpose' op mismatch in result shape and permutation. resultShape[1] is expected to be 2}}
  %0 = tarsel.transpose %x, %p : (tensor<2x3x4xf32>, tensor<3xui32>) -> tensor<4x3x2xf32>
  return
}

// -----

func.func @transpose_out_of_range(%x: tensor<2x3x4xf32>) {
  %p = tarsel.constant dense<[0, 3, 1]> : tensor<3xui32>
  // expected-error @+1 {{'tarsel.transpose' op permutation must only hold values between 0 and 2}}
  %0 = tarsel.transpose %x, %p : (tensor<2x3x4xf32>, tensor<3xui32>) -> tensor<2x4x3xf32>
  return
}

// -----

// With a dynamic size the verifier leaves the permutation to inference,
// which refuses an entry outside the rank rather than read past the shape.
func.func @transpose_out_of_range_dynamic(%x: tensor<?x3x4xf32>) {
  %p = tarsel.constant dense<[0, 3, 1]> : tensor<3xui32>
  // expected-error @+3 {{permutation must only hold values between 0 and 2}}
  // expected-error @+2 {{fails to infer the type of transpose op}}
  // expected-error @+1 {{'tarsel.transpose' op failed to infer returned types}}
  %0 = tarsel.transpose %x, %p : (tensor<?x3x4xf32>, tensor<3xui32>) -> tensor<?x4x3xf32>
  return
}

// -----

func.func @transpose_short(%x: tensor<2x3x4xf32>) {
  %p = tarsel.constant dense<[1, 0]> : tensor<2xui32>
  // expected-error @+3 {{length of permutation must match the input rank}}
  // expected-error @+2 {{fails to infer the type of transpose op}}
  // expected-error @+1 {{'tarsel.transpose' op failed to infer returned types}}
  %0 = tarsel.transpose %x, %p : (tensor<2x3x4xf32>, tensor<2xui32>) -> tensor<3x2x4xf32>
  return
}

// -----

// A permutation longer than the rank is not read past the result's shape.
func.func @transpose_long(%x: tensor<2x3xf32>) {
  %p = tarsel.constant dense<[1, 0, 0]> : tensor<3xui32>
  // expected-error @+3 {{length of permutation must match the input rank}}
  // expected-error @+2 {{fails to infer the type of transpose op}}
  // expected-error @+1 {{'tarsel.transpose' op failed to infer returned types}}
  %0 = tarsel.transpose %x, %p : (tensor<2x3xf32>, tensor<3xui32>) -> tensor<3x2xf32>
  return
}

// -----

func.func @transpose_element_type(%x: tensor<2x3xf32>, %p: tensor<2xui32>) {
  // expected-error @+1 {{'tarsel.transpose' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.transpose %x, %p : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<3xf16>
  return
}

// -----

func.func @transpose_rank(%x: tensor<2x3xf32>, %p: tensor<2xui32>) {
  // expected-error @+1 {{'tarsel.transpose' op failed to verify that Result 0 and operand 0 must have the same rank.}}
  %0 = tarsel.transpose %x, %p : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<6xf32>
  return
}
