// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @divide_boolean(%x: tensor<4xi1>) {
  // expected-error @+1 {{operation is not defined for boolean inputs}}
  %0 = tarsel.divide %x, %x : (tensor<4xi1>, tensor<4xi1>) -> tensor<4xi1>
  return
}

// -----

func.func @add_result_element(%x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.add' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.add %x, %x : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xf16>
  return
}

// -----

func.func @add_shapes(%x: tensor<2x3xf32>, %y: tensor<3x2xf32>) {
  // expected-error @+1 {{'tarsel.add' op all non-scalar operands/results must have the same shape and base type}}
  %0 = tarsel.add %x, %y : (tensor<2x3xf32>, tensor<3x2xf32>) -> tensor<2x3xf32>
  return
}

// -----

func.func @and_not_boolean(%x: tensor<4xui8>) {
  // expected-error @+1 {{'tarsel.and' op operand #0 must be Tarsel Tensor of}}
  %0 = tarsel.and %x, %x : (tensor<4xui8>, tensor<4xui8>) -> tensor<4xi1>
  return
}

// -----

func.func @equal_element_types(%x: tensor<4xf32>, %y: tensor<4xsi32>) {
  // expected-error @+1 {{'tarsel.equal' op requires the same element type for all operands}}
  %0 = tarsel.equal %x, %y : (tensor<4xf32>, tensor<4xsi32>) -> tensor<4xi1>
  return
}

// -----

func.func @batch_matmul_ranks(%x: tensor<2x3x4xf32>, %y: tensor<4x5xf32>) {
  // expected-error @+1 {{'tarsel.batch_matmul' op failed to verify that number of dims >=2 and last dim of operand 0 equals second last dim of operand 1}}
  %0 = tarsel.batch_matmul %x, %y : (tensor<2x3x4xf32>, tensor<4x5xf32>) -> tensor<2x3x5xf32>
  return
}

// -----

func.func @broadcasting_mul_shapes(%x: tensor<2xf32>, %y: tensor<3xf32>) {
  // expected-error @+1 {{'tarsel.decomposable.broadcasting_mul' op operands don't have broadcast-compatible shapes}}
  %0 = tarsel.decomposable.broadcasting_mul %x, %y : (tensor<2xf32>, tensor<3xf32>) -> tensor<3xf32>
  return
}

// -----

func.func @where_value_types(%c: tensor<4xi1>, %a: tensor<4xf32>, %b: tensor<4xf16>) {
  // expected-error @+1 {{'tarsel.decomposable.broadcasting_where' op failed to verify that Operands should have same element type.}}
  %0 = tarsel.decomposable.broadcasting_where %c, %a, %b : (tensor<4xi1>, tensor<4xf32>, tensor<4xf16>) -> tensor<4xf32>
  return
}

// -----

func.func @where_condition(%c: tensor<4xsi8>, %a: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.where' op operand #0 must be}}
  %0 = tarsel.where %c, %a, %a : (tensor<4xsi8>, tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>
  return
}

// -----

func.func @where_unranked_values(%c: tensor<4xi1>, %a: tensor<*xf32>) {
  // expected-error @+1 {{custom op 'tarsel.where' invalid kind of type specified: expected builtin.tensor, but found 'tensor<*xf32>'}}
  %0 = tarsel.where %c, %a, %a : (tensor<4xi1>, tensor<*xf32>, tensor<*xf32>) -> tensor<4xf32>
  return
}
