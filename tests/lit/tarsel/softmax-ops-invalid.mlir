// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @softmax_integers(%x: tensor<4xsi32>, %a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.softmax' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or f8E5M2 type or f8E4M3FN type values, but got 'tensor<4xsi32>'}}
  %0 = tarsel.softmax %x, %a : (tensor<4xsi32>, tensor<si32>) -> tensor<4xsi32>
  return
}

// -----

func.func @softmax_unranked(%x: tensor<*xf32>, %a: tensor<si32>) {
  // expected-error @+1 {{invalid kind of type specified: expected builtin.tensor, but found 'tensor<*xf32>'}}
  %0 = tarsel.softmax %x, %a : (tensor<*xf32>, tensor<si32>) -> tensor<*xf32>
  return
}

// -----

func.func @softmax_result_type(%x: tensor<4xf32>, %a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.softmax' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.softmax %x, %a : (tensor<4xf32>, tensor<si32>) -> tensor<4xf16>
  return
}

// -----

func.func @softmax_vector_axis(%x: tensor<4xf32>, %a: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.softmax' op operand #1 must be 0D Tarsel Tensor of Index type. values, but got 'tensor<1xsi32>'}}
  %0 = tarsel.softmax %x, %a : (tensor<4xf32>, tensor<1xsi32>) -> tensor<4xf32>
  return
}
