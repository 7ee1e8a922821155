// RUN: tarsel-opt %s -split-input-file -verify-diagnostics --allow-unregistered-dialect

func.func @all_too_many_axes(%b: tensor<2x3xi1>) {
  %c = tarsel.constant dense<[0, 1, 1]> : tensor<3xsi32>
  // expected-error @+1 {{'tarsel.all' op  number of axes to shrink 3 should be at least 1 and smaller than or equal to input rank 2}}
  %0 = tarsel.all %b, %c : (tensor<2x3xi1>, tensor<3xsi32>) -> tensor<1x1xi1>
  return
}

// -----

func.func @any_no_axes(%b: tensor<2x3xi1>, %axes: tensor<0xsi32>) {
  // expected-error @+1 {{'tarsel.any' op  number of axes to shrink 0 should be at least 1 and smaller than or equal to input rank 2}}
  %0 = tarsel.any %b, %axes : (tensor<2x3xi1>, tensor<0xsi32>) -> tensor<2x3xi1>
  return
}

// -----

func.func @any_axis_past_the_rank(%b: tensor<2x3xi1>) {
  %c = tarsel.constant dense<[2]> : tensor<1xsi32>
  // expected-error @+1 {{Got invalid axes value 2. Each axes value must be between -2 and 1 inclusive.}}
  %0 = tarsel.any %b, %c : (tensor<2x3xi1>, tensor<1xsi32>) -> tensor<2x3xi1>
  return
}

// -----

func.func @all_axis_before_the_rank(%b: tensor<2x3xi1>) {
  %c = tarsel.constant dense<[-3]> : tensor<1xsi32>
  // expected-error @+1 {{Got invalid axes value -3. Each axes value must be between -2 and 1 inclusive.}}
  %0 = tarsel.all %b, %c : (tensor<2x3xi1>, tensor<1xsi32>) -> tensor<2x3xi1>
  return
}

// -----

func.func @all_axes_of_another_type(%b: tensor<2x3xi1>, %axes: tensor<2xsi64>) {
  // expected-error @+1 {{'tarsel.all' op operand #1 must be 1D Tarsel Tensor of Index type. values, but got 'tensor<2xsi64>'}}
  %0 = tarsel.all %b, %axes : (tensor<2x3xi1>, tensor<2xsi64>) -> tensor<?x?xi1>
  return
}

// -----

func.func @all_with_a_dictionary_without_keyword(%b: tensor<2x3xi1>, %axes: tensor<1xsi32>) {
  // expected-error @+1 {{expected ':'}}
  %0 = tarsel.all %b, %axes {tag = 1} : (tensor<2x3xi1>, tensor<1xsi32>) -> tensor<?x?xi1>
  return
}

// -----

func.func @argmax_axis_outside_the_rank(%x: tensor<2x3xf32>) {
  %c = tarsel.constant dense<2> : tensor<si32>
  // expected-error @+2 {{axis 2 is out of range for an input of rank 2}}
  // expected-error @+1 {{'tarsel.argmax' op failed to infer returned types}}
  %0 = tarsel.argmax %x, %c : (tensor<2x3xf32>, tensor<si32>) -> tensor<2x3xui32>
  return
}

// -----

func.func @reduce_max_element_type(%x: tensor<4x5xf32>, %axes: tensor<1xsi32>) {
  // The element type is tested before the rank.
  // expected-error @+1 {{'tarsel.reduce_max' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.reduce_max %x, %axes : (tensor<4x5xf32>, tensor<1xsi32>) -> tensor<4xf16>
  return
}

// -----

func.func @reduce_min_rank(%x: tensor<4x5xf32>, %axes: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.reduce_min' op failed to verify that Result 0 and operand 0 must have the same rank.}}
  %0 = tarsel.reduce_min %x, %axes : (tensor<4x5xf32>, tensor<1xsi32>) -> tensor<4xf32>
  return
}

// -----

func.func @reduce_sum_too_many_axes(%x: tensor<4x5xf32>, %axes: tensor<3xsi32>) {
  // expected-error @+1 {{'tarsel.reduce_sum' op failed to verify that axes tensor size must be less than or equal to the input rank}}
  %0 = tarsel.reduce_sum %x, %axes : (tensor<4x5xf32>, tensor<3xsi32>) -> tensor<?x?xf32>
  return
}

// -----

func.func @reduce_mean_of_integers(%x: tensor<4xsi32>, %axes: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.reduce_mean' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or f8E5M2 type or f8E4M3FN type values, but got 'tensor<4xsi32>'}}
  %0 = tarsel.reduce_mean %x, %axes : (tensor<4xsi32>, tensor<1xsi32>) -> tensor<?xsi32>
  return
}

// -----

func.func @reduce_product_three_operands(%x: tensor<4x5xf32>, %axes: tensor<1xsi32>) {
  // expected-error @+1 {{'tarsel.reduce_product' op expected 2 operands, but found 3}}
  %0 = tarsel.reduce_product %x, %axes, %axes : (tensor<4x5xf32>, tensor<1xsi32>, tensor<1xsi32>) -> tensor<4x1xf32>
  return
}

// -----

func.func @reduce_l2_norm_of_integers(%x: tensor<4x5xsi32>, %axes: tensor<1xsi32>, %f: tensor<i1>) {
  // expected-error @+1 {{'tarsel.decomposable.reduce_l2_norm' op operand #0 must be Tarsel Tensor of}}
  %0 = tarsel.decomposable.reduce_l2_norm %x, %axes, %f : (tensor<4x5xsi32>, tensor<1xsi32>, tensor<i1>) -> tensor<4xsi32>
  return
}

// -----

func.func @reduce_two_blocks(%x: tensor<4x5xf32>, %axes: tensor<1xsi32>, %z: tensor<f32>) {
  // expected-error @+1 {{'tarsel.reduce' op expects region #0 to have 0 or 1 blocks}}
  %0 = "tarsel.reduce"(%x, %axes, %z) ({
  ^bb0(%a: tensor<f32>, %b: tensor<f32>):
    "tarsel.yield"(%a) : (tensor<f32>) -> ()
  ^bb1:
    "tarsel.yield"() : () -> ()
  }) : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f32>) -> tensor<4x1xf32>
  return
}

// -----

func.func @reduce_ends_in_another_op(%x: tensor<4x5xf32>, %axes: tensor<1xsi32>, %z: tensor<f32>) {
  // expected-error @+2 {{'tarsel.reduce' op expects regions to end with 'tarsel.yield', found 'test.end'}}
  // expected-note @+1 {{in custom textual format, the absence of terminator implies 'tarsel.yield'}}
  %0 = "tarsel.reduce"(%x, %axes, %z) ({
  ^bb0(%a: tensor<f32>, %b: tensor<f32>):
    "test.end"() : () -> ()
  }) : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f32>) -> tensor<4x1xf32>
  return
}

// -----

func.func @reduce_uses_an_outer_value(%x: tensor<4x5xf32>, %axes: tensor<1xsi32>, %z: tensor<f32>) {
  // expected-note @+1 {{required by region isolation constraints}}
  %0 = tarsel.reduce %x, %axes, init %z {
  ^bb0(%a: tensor<f32>, %b: tensor<f32>):
    // expected-error @+1 {{using value defined outside the region}}
    tarsel.yield %z : tensor<f32>
  } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f32>) -> tensor<4x1xf32>
  return
}

// -----

func.func @reduce_result_element_type(%x: tensor<4x5xf32>, %axes: tensor<1xsi32>, %z: tensor<f64>) {
  // expected-error @+1 {{'tarsel.reduce' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.reduce %x, %axes, init %z {
  ^bb0(%a: tensor<f64>, %b: tensor<f32>):
    tarsel.yield %a : tensor<f64>
  } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f64>) -> tensor<4x1xf64>
  return
}

// -----

func.func @reduce_init_of_rank_one(%x: tensor<4x5xf32>, %axes: tensor<1xsi32>, %z: tensor<1xf32>) {
  // expected-error @+1 {{'tarsel.reduce' op operand #2 must be 0D Tarsel Tensor of}}
  %0 = tarsel.reduce %x, %axes, init %z {
  ^bb0(%a: tensor<f32>, %b: tensor<f32>):
    tarsel.yield %a : tensor<f32>
  } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<1xf32>) -> tensor<4x1xf32>
  return
}

// -----

func.func @reduce_index_init_type(%x: tensor<4x5xf32>, %k: tensor<si32>, %low: tensor<f16>, %i: tensor<ui32>) {
  // expected-error @+1 {{'tarsel.reduce_index' op failed to verify that Operands should have same element type.}}
  %0 = tarsel.reduce_index %x, %k, init %low init_index %i {
  ^bb0(%a: tensor<f32>, %b: tensor<f32>):
    tarsel.yield
  } : (tensor<4x5xf32>, tensor<si32>, tensor<f16>, tensor<ui32>) -> tensor<4x1xui32>
  return
}

// -----

func.func @reduce_index_result_type(%x: tensor<4x5xf32>, %k: tensor<si32>, %low: tensor<f32>, %i: tensor<ui16>) {
  // expected-error @+1 {{'tarsel.reduce_index' op failed to verify that Result 0 element type must match element type of operand 3.}}
  %0 = tarsel.reduce_index %x, %k, init %low init_index %i {
  ^bb0(%a: tensor<f32>, %b: tensor<f32>):
    tarsel.yield
  } : (tensor<4x5xf32>, tensor<si32>, tensor<f32>, tensor<ui16>) -> tensor<4x1xui32>
  return
}

// -----

func.func @reduce_index_vector_axis(%x: tensor<4x5xf32>, %k: tensor<1xsi32>, %low: tensor<f32>, %i: tensor<ui32>) {
  // expected-error @+1 {{'tarsel.reduce_index' op operand #1 must be 0D Tarsel Tensor of Index type. values, but got 'tensor<1xsi32>'}}
  %0 = tarsel.reduce_index %x, %k, init %low init_index %i {
  ^bb0(%a: tensor<f32>, %b: tensor<f32>):
    tarsel.yield
  } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f32>, tensor<ui32>) -> tensor<4x1xui32>
  return
}

// -----

func.func @reduce_index_axis_not_a_tensor(%x: tensor<4x5xf32>, %k: i32, %low: tensor<f32>, %i: tensor<ui32>) {
  // expected-error @+3 {{invalid kind of type specified: expected builtin.tensor, but found 'i32'}}
  %0 = tarsel.reduce_index %x, %k, init %low init_index %i {
    tarsel.yield
  } : (tensor<4x5xf32>, i32, tensor<f32>, tensor<ui32>) -> tensor<4x1xui32>
  return
}
