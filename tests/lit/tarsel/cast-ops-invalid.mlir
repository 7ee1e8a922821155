// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @other_extent(%x: tensor<2x?xf32>) {
  // expected-error @+1 {{'tarsel.cast' op failed to verify that Result 0 and operand 0 must have the same shape.}}
  %0 = tarsel.cast %x : tensor<2x?xf32> to tensor<3x2xsi8>
  return
}

// -----

func.func @other_rank(%x: tensor<2x?xf32>) {
  // expected-error @+1 {{'tarsel.cast' op failed to verify that Result 0 and operand 0 must have the same shape.}}
  %0 = tarsel.cast %x : tensor<2x?xf32> to tensor<6xsi8>
  return
}

// -----

func.func @index_elements(%x: tensor<4xindex>) {
  // expected-error @+1 {{'tarsel.cast' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or f8E5M2 type or f8E4M3FN type or 8/16/32/64-bit signed integer or 8/16/32/64-bit unsigned integer or complex type with 16-bit float elements or complex type with 32-bit float elements or Boolean type. or 2-bit signed integer or 2-bit unsigned integer or 4-bit signed integer or 4-bit unsigned integer or f4E2M1FN type or f8E8M0FNU type values, but got 'tensor<4xindex>'}}
  %0 = tarsel.cast %x : tensor<4xindex> to tensor<4xsi32>
  return
}

// -----

func.func @unranked_result(%x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.cast' op result #0 must be Tarsel Tensor of}}
  %0 = tarsel.cast %x : tensor<4xf32> to tensor<*xf16>
  return
}

// -----

func.func @not_a_tensor(%x: f32) {
  // expected-error @+1 {{invalid kind of type specified}}
  %0 = tarsel.cast %x : f32 to tensor<f16>
  return
}

// -----

func.func @properties(%x: tensor<4xf32>) {
  // expected-error @+1 {{this operation does not support properties}}
  %0 = "tarsel.cast"(%x) <{value = 1 : i32}> : (tensor<4xf32>) -> tensor<4xf16>
  return
}
