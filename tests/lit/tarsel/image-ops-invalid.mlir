// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @image_to_tensor_width_first(%a: !tarsel.image<<k24RGB> x 2 x 4>) {
  // expected-error @+2 {{'tarsel.image_to_tensor' op inferred type(s) 'tensor<2x4x3xui8>' are incompatible with return type(s) of operation 'tensor<4x2x3xui8>'}}
  // expected-error @+1 {{'tarsel.image_to_tensor' op failed to infer returned types}}
  %0 = tarsel.image_to_tensor %a : <<k24RGB> x 2 x 4> -> tensor<4x2x3xui8>
  return
}

// -----

func.func @image_to_tensor_of_tensor(%a: tensor<4xui8>) {
  // expected-error @+1 {{'tarsel.image_to_tensor' op operand #0 must be , but got 'tensor<4xui8>'}}
  %0 = "tarsel.image_to_tensor"(%a) : (tensor<4xui8>) -> tensor<4xui8>
  return
}

// -----

func.func @image_to_tensor_full_other_type(%a: !tarsel.token) {
  // expected-error @+1 {{invalid kind of type specified: expected tarsel.image, but found '!tarsel.token'}}
  %0 = tarsel.image_to_tensor %a : !tarsel.token -> tensor<4xui8>
  return
}

// -----

func.func @tensor_to_image_signed(%x: tensor<7xsi8>) {
  // expected-error @+1 {{'tarsel.tensor_to_image' op operand #0 must be Tarsel Tensor of 8-bit unsigned integer values, but got 'tensor<7xsi8>'}}
  %0 = tarsel.tensor_to_image %x : tensor<7xsi8> -> !tarsel.image<<k24RGB> x 2 x 4>
  return
}

// -----

func.func @tensor_to_image_tensor_result(%x: tensor<7xui8>) {
  // expected-error @+1 {{'tarsel.tensor_to_image' op result #0 must be , but got 'tensor<7xui8>'}}
  %0 = "tarsel.tensor_to_image"(%x) : (tensor<7xui8>) -> tensor<7xui8>
  return
}

// -----

func.func @interpolate_without_mode(%x: tensor<4xf32>, %s: tensor<1xsi32>, %f: tensor<1xf32>) {
  // expected-error @+1 {{'tarsel.interpolate' op requires attribute 'interpolation_mode'}}
  %0 = "tarsel.interpolate"(%x, %s, %f, %f) : (tensor<4xf32>, tensor<1xsi32>, tensor<1xf32>, tensor<1xf32>) -> tensor<?xf32>
  return
}

// -----

func.func @interpolate_mode_of_another_kind(%x: tensor<4xf32>, %s: tensor<1xsi32>, %f: tensor<1xf32>) {
  // expected-error @+1 {{'tarsel.interpolate' op attribute 'interpolation_mode' failed to satisfy constraint: Interpolation mode to use: 'linear' | 'nearest_neighbor'}}
  %0 = tarsel.interpolate %x, %s, %f, %f {interpolation_mode = 1 : i32} : (tensor<4xf32>, tensor<1xsi32>, tensor<1xf32>, tensor<1xf32>) -> tensor<?xf32>
  return
}

// -----

func.func @interpolate_wide_shape(%x: tensor<4xf32>, %s: tensor<1xsi64>, %f: tensor<1xf32>) {
  // expected-error @+1 {{'tarsel.interpolate' op operand #1 must be statically shaped 1D index tensor, but got 'tensor<1xsi64>'}}
  %0 = tarsel.interpolate %x, %s, %f, %f {interpolation_mode = #tarsel.interpolation_mode<linear>} : (tensor<4xf32>, tensor<1xsi64>, tensor<1xf32>, tensor<1xf32>) -> tensor<?xf32>
  return
}

// -----

func.func @interpolate_dynamic_scale(%x: tensor<4xf32>, %s: tensor<1xsi32>, %f: tensor<?xf32>) {
  // expected-error @+1 {{'tarsel.interpolate' op operand #2 must be statically shaped 1D f32 tensor, but got 'tensor<?xf32>'}}
  %0 = tarsel.interpolate %x, %s, %f, %f {interpolation_mode = #tarsel.interpolation_mode<linear>} : (tensor<4xf32>, tensor<1xsi32>, tensor<?xf32>, tensor<?xf32>) -> tensor<?xf32>
  return
}

// -----

func.func @interpolate_rank(%x: tensor<4xf32>, %s: tensor<1xsi32>, %f: tensor<1xf32>) {
  // expected-error @+1 {{'tarsel.interpolate' op failed to verify that Result 0 and operand 0 must have the same rank.}}
  %0 = tarsel.interpolate %x, %s, %f, %f {interpolation_mode = #tarsel.interpolation_mode<linear>} : (tensor<4xf32>, tensor<1xsi32>, tensor<1xf32>, tensor<1xf32>) -> tensor<?x?xf32>
  return
}

// -----

func.func @interpolate_offset_length(%x: tensor<4x4xf32>, %s: tensor<2xsi32>, %f: tensor<2xf32>, %o: tensor<3xf32>) {
  // expected-error @+1 {{offset length must equal input rank, got offset.shape[0]=3 but input.rank=2}}
  %0 = tarsel.interpolate %x, %s, %f, %o {interpolation_mode = #tarsel.interpolation_mode<linear>} : (tensor<4x4xf32>, tensor<2xsi32>, tensor<2xf32>, tensor<3xf32>) -> tensor<?x?xf32>
  return
}

// -----

func.func @interpolate_coordinates_rank3_coords(%x: tensor<4x4xf32>, %c: tensor<5x2x1xf32>) {
  // expected-error @+1 {{'tarsel.interpolate_coordinates' op operand #1 must be 2D Tarsel Tensor of 32-bit float values, but got 'tensor<5x2x1xf32>'}}
  %0 = tarsel.interpolate_coordinates %x, %c {interpolation_mode = #tarsel.interpolation_mode<linear>} : (tensor<4x4xf32>, tensor<5x2x1xf32>) -> tensor<5xf32>
  return
}

// -----

func.func @interpolate_coordinates_count(%x: tensor<4x4x4xf32>, %c: tensor<5x2xf32>) {
  // expected-error @+1 {{coords second dimension must equal input rank, got coords.shape[1]=2 but input.rank=3}}
  %0 = tarsel.interpolate_coordinates %x, %c {interpolation_mode = #tarsel.interpolation_mode<linear>} : (tensor<4x4x4xf32>, tensor<5x2xf32>) -> tensor<5xf32>
  return
}

// -----

func.func @interpolate_coordinates_element(%x: tensor<4x4xf32>, %c: tensor<5x2xf32>) {
  // expected-error @+1 {{'tarsel.interpolate_coordinates' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.interpolate_coordinates %x, %c {interpolation_mode = #tarsel.interpolation_mode<linear>} : (tensor<4x4xf32>, tensor<5x2xf32>) -> tensor<5xf16>
  return
}

// -----

func.func @interpolate_coordinates_result_rank(%x: tensor<4x4xf32>, %c: tensor<5x2xf32>) {
  // expected-error @+1 {{'tarsel.interpolate_coordinates' op result #0 must be 1D Tarsel Tensor of}}
  %0 = tarsel.interpolate_coordinates %x, %c {interpolation_mode = #tarsel.interpolation_mode<linear>} : (tensor<4x4xf32>, tensor<5x2xf32>) -> tensor<5x1xf32>
  return
}

// -----

func.func @image_to_tensor_symbolic_height(%a: !tarsel.image<<k24RGB> x #param.ref<"h"> : i64 x 2>) {
  // expected-error @+2 {{height and width must be integer attributes}}
  // expected-error @+1 {{'tarsel.image_to_tensor' op failed to infer returned types}}
  %0 = tarsel.image_to_tensor %a : <<k24RGB> x #param.ref<"h"> : i64 x 2> -> tensor<?x2x3xui8>
  return
}
