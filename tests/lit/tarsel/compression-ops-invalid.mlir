// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @lut_output_shape(%i: tensor<4x8xui4>, %l: tensor<2x1x16x2xf16>) {
  %c = tarsel.constant dense<1> : tensor<si16>
  // expected-error @+1 {{'tarsel.lut_to_dense' op The output dimension does not match the indices' dimension with vector size over vector_axis}}
  %0 = tarsel.lut_to_dense %i, %l, %c : (tensor<4x8xui4>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<8x8xf16>
  return
}

// -----

func.func @lut_blocks(%i: tensor<4x8xui4>, %l: tensor<3x1x16x2xf16>) {
  %c = tarsel.constant dense<1> : tensor<si16>
  // expected-error @+1 {{The first K dimensions of lut must be factors of indices dimensions where K is the rank of indices}}
  %0 = tarsel.lut_to_dense %i, %l, %c : (tensor<4x8xui4>, tensor<3x1x16x2xf16>, tensor<si16>) -> tensor<4x16xf16>
  return
}

// -----

// A block size of 0 is refused, never divided by.
func.func @lut_zero_blocks(%i: tensor<4x8xui4>, %l: tensor<0x1x16x2xf16>) {
  %c = tarsel.constant dense<1> : tensor<si16>
  // expected-error @+1 {{The first K dimensions of lut must be factors of indices dimensions where K is the rank of indices}}
  %0 = tarsel.lut_to_dense %i, %l, %c : (tensor<4x8xui4>, tensor<0x1x16x2xf16>, tensor<si16>) -> tensor<4x16xf16>
  return
}

// -----

func.func @lut_palettes(%i: tensor<4x8xui4>, %l: tensor<2x4x8x1xf16>) {
  %c = tarsel.constant dense<1> : tensor<si16>
  // expected-error @+1 {{Provided NUM_PALETTES 8 does not match the indices uint dtype with bitwidth 4}}
  %0 = tarsel.lut_to_dense %i, %l, %c : (tensor<4x8xui4>, tensor<2x4x8x1xf16>, tensor<si16>) -> tensor<4x8xf16>
  return
}

// -----

func.func @lut_rank(%i: tensor<4x8xui4>, %l: tensor<2x16x2xf16>) {
  %c = tarsel.constant dense<1> : tensor<si16>
  // expected-error @+1 {{Input lut should have rank=K+2 where K is the rank of indices}}
  %0 = tarsel.lut_to_dense %i, %l, %c : (tensor<4x8xui4>, tensor<2x16x2xf16>, tensor<si16>) -> tensor<4x16xf16>
  return
}

// -----

func.func @lut_axis_range(%i: tensor<4x8xui4>, %l: tensor<2x1x16x2xf16>) {
  %c = tarsel.constant dense<2> : tensor<si16>
  // expected-error @+1 {{vector_axis must be within range (-indices_rank - 1, indices_rank) (exclusive). Provided axis: 2 for indices with rank: 2}}
  %0 = tarsel.lut_to_dense %i, %l, %c : (tensor<4x8xui4>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<4x16xf16>
  return
}

// -----

func.func @lut_dynamic_indices(%i: tensor<?x8xui4>, %l: tensor<2x1x16x2xf16>) {
  %c = tarsel.constant dense<1> : tensor<si16>
  // expected-error @+1 {{indices shape is required to be static}}
  %0 = tarsel.lut_to_dense %i, %l, %c : (tensor<?x8xui4>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<?x16xf16>
  return
}

// -----

func.func @lut_output_element(%i: tensor<4x8xui4>, %l: tensor<2x1x16x2xf16>, %c: tensor<si16>) {
  // expected-error @+1 {{'tarsel.lut_to_dense' op failed to verify that Result 0 element type must match element type of operand 1.}}
  %0 = tarsel.lut_to_dense %i, %l, %c : (tensor<4x8xui4>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<4x16xf32>
  return
}

// -----

func.func @lut_signed_indices(%i: tensor<4x8xsi4>, %l: tensor<2x1x16x2xf16>, %c: tensor<si16>) {
  // expected-error @+1 {{'tarsel.lut_to_dense' op operand #0 must be tensor of 1-bit unsigned integer or 2-bit unsigned integer or 3-bit unsigned integer or 4-bit unsigned integer or 6-bit unsigned integer or 8-bit unsigned integer values, but got 'tensor<4x8xsi4>'}}
  %0 = tarsel.lut_to_dense %i, %l, %c : (tensor<4x8xsi4>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<4x16xf16>
  return
}

// -----

func.func @lut_sparse_plain_indices(%i: tensor<4x8xui4>, %l: tensor<2x1x16x2xf16>, %c: tensor<si16>) {
  // expected-error @+1 {{'tarsel.lut_to_sparse_with_bitmask' op operand #0 must be Tarsel Sparse Tensor with a Bitmask of 1-bit unsigned integer or 2-bit unsigned integer or 3-bit unsigned integer or 4-bit unsigned integer or 6-bit unsigned integer or 8-bit unsigned integer values, but got 'tensor<4x8xui4>'}}
  %0 = tarsel.lut_to_sparse_with_bitmask %i, %l, %c : (tensor<4x8xui4>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<4x16xf16>
  return
}

// -----

func.func @lut_sparse_other_scheme(%i: tensor<4x8xui4, #tarsel.sparse_tensor_encoding<coo, posWidth = 8, crdWidth = 8>>, %l: tensor<2x1x16x2xf16>, %c: tensor<si16>) {
  // expected-error @+1 {{'tarsel.lut_to_sparse_with_bitmask' op operand #0 must be Tarsel Sparse Tensor with a Bitmask of}}
  %0 = tarsel.lut_to_sparse_with_bitmask %i, %l, %c : (tensor<4x8xui4, #tarsel.sparse_tensor_encoding<coo, posWidth = 8, crdWidth = 8>>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<4x16xf16>
  return
}

// -----

func.func @build_sparse_matrix_values(%v: tensor<3x1xf32>, %m: tensor<2x4xui1>) {
  // expected-error @+1 {{'tarsel.build_sparse_with_bitmask' op operand #0 must be 1D Tarsel Tensor of}}
  %0 = tarsel.build_sparse_with_bitmask %v, %m : (tensor<3x1xf32>, tensor<2x4xui1>) -> tensor<2x4xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 3, posWidth = 1, crdWidth = 1>>
  return
}

// -----

func.func @build_sparse_signless_mask(%v: tensor<3xf32>, %m: tensor<2x4xi1>) {
  // expected-error @+1 {{'tarsel.build_sparse_with_bitmask' op operand #1 must be Tarsel Tensor of 1-bit unsigned integer values, but got 'tensor<2x4xi1>'}}
  %0 = tarsel.build_sparse_with_bitmask %v, %m : (tensor<3xf32>, tensor<2x4xi1>) -> tensor<2x4xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 3, posWidth = 1, crdWidth = 1>>
  return
}

// -----

func.func @build_sparse_shape(%v: tensor<3xf32>, %m: tensor<2x4xui1>) {
  // expected-error @+1 {{'tarsel.build_sparse_with_bitmask' op failed to verify that Result 0 and operand 1 must have the same shape.}}
  %0 = tarsel.build_sparse_with_bitmask %v, %m : (tensor<3xf32>, tensor<2x4xui1>) -> tensor<4x2xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 3, posWidth = 1, crdWidth = 1>>
  return
}

// -----

func.func @build_sparse_element(%v: tensor<3xf32>, %m: tensor<2x4xui1>) {
  // expected-error @+1 {{'tarsel.build_sparse_with_bitmask' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.build_sparse_with_bitmask %v, %m : (tensor<3xf32>, tensor<2x4xui1>) -> tensor<4x2xf16, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 3, posWidth = 1, crdWidth = 1>>
  return
}

// -----

func.func @sparse_to_dense_plain(%s: tensor<2x4xf32>) {
  // expected-error @+1 {{'tarsel.sparse_with_bitmask_to_dense' op operand #0 must be Tarsel Sparse Tensor with a Bitmask of}}
  %0 = tarsel.sparse_with_bitmask_to_dense %s : tensor<2x4xf32> -> tensor<2x4xf32>
  return
}
