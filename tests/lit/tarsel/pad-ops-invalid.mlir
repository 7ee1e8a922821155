// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @pad_computed_value_reflect(%x: tensor<4x5xf32>, %p: tensor<4xui32>, %v: tensor<f32>) {
  // expected-error @+1 {{ non-constant padding mode must have padding value as constant.}}
  %0 = tarsel.pad %x, %p, %v mode = <reflect> : (tensor<4x5xf32>, tensor<4xui32>, tensor<f32>) -> tensor<?x?xf32>
  return
}

// -----

func.func @pad_three_amounts(%x: tensor<4x5xf32>, %v: tensor<f32>) {
  %p = tarsel.constant dense<[1, 1, 1]> : tensor<3xui32>
  // expected-error @+1 {{ padding lengths has 3 elements, expect 4 elements}}
  %0 = tarsel.pad %x, %p, %v mode = <constant> : (tensor<4x5xf32>, tensor<3xui32>, tensor<f32>) -> tensor<?x?xf32>
  return
}

// -----

func.func @pad_reflect_too_far(%x: tensor<3xf32>) {
  %p = tarsel.constant dense<[3, 0]> : tensor<2xui32>
  %v = tarsel.constant dense<0.0> : tensor<f32>
  // expected-error @+1 {{ padding lengths for dim 0 is 3 and 0 which is higher than max value 2 for mode reflect}}
  %0 = tarsel.pad %x, %p, %v mode = <reflect> : (tensor<3xf32>, tensor<2xui32>, tensor<f32>) -> tensor<6xf32>
  return
}

// -----

// An amount with all bits set is no small negative one: it exceeds the limit.
func.func @pad_circular_all_bits(%x: tensor<3xf32>) {
  %p = tarsel.constant dense<[0, 4294967295]> : tensor<2xui32>
  %v = tarsel.constant dense<0.0> : tensor<f32>
  // expected-error @+1 {{ padding lengths for dim 0 is 0 and 4294967295 which is higher than max value 3 for mode circular}}
  %0 = tarsel.pad %x, %p, %v mode = <circular> : (tensor<3xf32>, tensor<2xui32>, tensor<f32>) -> tensor<?xf32>
  return
}

// -----

func.func @pad_value_element(%x: tensor<4xf32>, %p: tensor<2xui32>, %v: tensor<f16>) {
  // expected-error @+1 {{'tarsel.pad' op failed to verify that Result 0 element type must match element type of operand 2.}}
  %0 = tarsel.pad %x, %p, %v mode = <constant> : (tensor<4xf32>, tensor<2xui32>, tensor<f16>) -> tensor<?xf32>
  return
}

// -----

func.func @pad_result_rank(%x: tensor<4xf32>, %p: tensor<2xui32>, %v: tensor<f32>) {
  // expected-error @+1 {{'tarsel.pad' op failed to verify that Result 0 and operand 0 must have the same rank.}}
  %0 = tarsel.pad %x, %p, %v mode = <constant> : (tensor<4xf32>, tensor<2xui32>, tensor<f32>) -> tensor<?x?xf32>
  return
}

// -----

func.func @pad_without_mode(%x: tensor<4xf32>, %p: tensor<2xui32>, %v: tensor<f32>) {
  // expected-error @+1 {{'tarsel.pad' op requires attribute 'padding_mode'}}
  %0 = "tarsel.pad"(%x, %p, %v) : (tensor<4xf32>, tensor<2xui32>, tensor<f32>) -> tensor<?xf32>
  return
}

// -----

func.func @pad_unknown_mode(%x: tensor<4xf32>, %p: tensor<2xui32>, %v: tensor<f32>) {
  // expected-error @+2 {{expected mlir::tarsel::PaddingMode to be one of: circular, constant, reflect, replicate, symmetric}}
  // expected-error @+1 {{failed to parse PaddingModeAttr parameter 'value'}}
  %0 = tarsel.pad %x, %p, %v mode = <wrap> : (tensor<4xf32>, tensor<2xui32>, tensor<f32>) -> tensor<?xf32>
  return
}

// -----

func.func @pad_mode_of_another_kind(%x: tensor<4xf32>, %p: tensor<2xui32>, %v: tensor<f32>) {
  // expected-error @+1 {{Invalid attribute `padding_mode` in property conversion: 1 : i32}}
  %0 = "tarsel.pad"(%x, %p, %v) <{padding_mode = 1 : i32}> : (tensor<4xf32>, tensor<2xui32>, tensor<f32>) -> tensor<?xf32>
  return
}
