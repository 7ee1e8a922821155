// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @non_zero_columns(%x: tensor<4x5xf32>) {
  // expected-error @+1 {{tarsel.non_zero output.shape[1] is 3 which is not equal to input rank 2}}
  %0 = tarsel.non_zero %x : tensor<4x5xf32> -> tensor<?x3xsi32>
  return
}

// -----

func.func @non_zero_dynamic_columns(%x: tensor<4x5xf32>) {
  // expected-error @+1 {{tarsel.non_zero output.shape[1] is -9223372036854775808 which is not equal to input rank 2}}
  %0 = tarsel.non_zero %x : tensor<4x5xf32> -> tensor<?x?xsi32>
  return
}

// -----

func.func @non_zero_vector(%x: tensor<4x5xf32>) {
  // expected-error @+1 {{'tarsel.non_zero' op result #0 must be 2D Tarsel Tensor of Index type. values, but got 'tensor<?xsi32>'}}
  %0 = tarsel.non_zero %x : tensor<4x5xf32> -> tensor<?xsi32>
  return
}

// -----

func.func @non_zero_complex(%x: tensor<4xcomplex<f32>>) {
  // expected-error @+1 {{'tarsel.non_zero' op operand #0 must be Tarsel Tensor of}}
  %0 = tarsel.non_zero %x : tensor<4xcomplex<f32>> -> tensor<?x1xsi32>
  return
}

// -----

func.func @range_zero_delta() {
  %0 = tarsel.constant dense<0> : tensor<si32>
  %10 = tarsel.constant dense<10> : tensor<si32>
  // expected-error @+3 {{delta cannot be zero}}
  // expected-error @+2 {{fails to infer the type of range op}}
  // expected-error @+1 {{'tarsel.range' op failed to infer returned types}}
  %r = tarsel.range %0, %10, %0 : (tensor<si32>, tensor<si32>, tensor<si32>) -> tensor<?xsi32>
  return
}

// -----

// More values than a tensor dimension can count.
func.func @range_too_long() {
  %min = tarsel.constant dense<-9223372036854775808> : tensor<si64>
  %max = tarsel.constant dense<9223372036854775807> : tensor<si64>
  %one = tarsel.constant dense<1> : tensor<si64>
  // expected-error @+3 {{range length does not fit in a tensor dimension}}
  // expected-error @+2 {{fails to infer the type of range op}}
  // expected-error @+1 {{'tarsel.range' op failed to infer returned types}}
  %r = tarsel.range %min, %max, %one : (tensor<si64>, tensor<si64>, tensor<si64>) -> tensor<?xsi64>
  return
}

// -----

func.func @range_infinite() {
  %0 = tarsel.constant dense<0.0> : tensor<f64>
  %inf = tarsel.constant dense<0x7FF0000000000000> : tensor<f64>
  %1 = tarsel.constant dense<1.0> : tensor<f64>
  // expected-error @+3 {{range length does not fit in a tensor dimension}}
  // expected-error @+2 {{fails to infer the type of range op}}
  // expected-error @+1 {{'tarsel.range' op failed to infer returned types}}
  %r = tarsel.range %0, %inf, %1 : (tensor<f64>, tensor<f64>, tensor<f64>) -> tensor<?xf64>
  return
}

// -----

func.func @range_mixed(%a: tensor<si32>, %b: tensor<si16>) {
  // expected-error @+1 {{'tarsel.range' op failed to verify that Operands should have same element type.}}
  %r = tarsel.range %a, %b, %a : (tensor<si32>, tensor<si16>, tensor<si32>) -> tensor<?xsi32>
  return
}

// -----

func.func @range_result_type(%a: tensor<si32>) {
  // expected-error @+1 {{'tarsel.range' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %r = tarsel.range %a, %a, %a : (tensor<si32>, tensor<si32>, tensor<si32>) -> tensor<?xsi64>
  return
}

// -----

func.func @range_vector_start(%a: tensor<1xsi32>, %b: tensor<si32>) {
  // expected-error @+1 {{'tarsel.range' op operand #0 must be 0D Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or 8/16/32/64-bit signed integer or 8/16/32/64-bit unsigned integer values, but got 'tensor<1xsi32>'}}
  %r = tarsel.range %a, %b, %b : (tensor<1xsi32>, tensor<si32>, tensor<si32>) -> tensor<?xsi32>
  return
}
