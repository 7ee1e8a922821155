// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @acos_signed_integer(%x: tensor<4xsi8>) {
  // expected-error @+1 {{'tarsel.acos' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float values, but got 'tensor<4xsi8>'}}
  %0 = tarsel.acos %x : tensor<4xsi8> -> tensor<4xsi8>
  return
}

// -----

// The layout check reports on the op before the constraint's message.
func.func @abs_transposed_layout(%x: tensor<2x3xf32, #tarsel<tensor_encoding(1, 0)>>) {
  // expected-error @+2 {{only contiguous layout is supported}}
  // expected-error @+1 {{'tarsel.abs' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or 8/16/32/64-bit signed integer or 8/16/32/64-bit unsigned integer values, but got 'tensor<2x3xf32, #tarsel<tensor_encoding(1, 0)>>'}}
  %0 = tarsel.abs %x : tensor<2x3xf32, #tarsel<tensor_encoding(1, 0)>> -> tensor<2x3xf32>
  return
}

// -----

func.func @abs_signless(%x: tensor<4xi32>) {
  // expected-error @+1 {{'tarsel.abs' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or 8/16/32/64-bit signed integer or 8/16/32/64-bit unsigned integer values, but got 'tensor<4xi32>'}}
  %0 = tarsel.abs %x : tensor<4xi32> -> tensor<4xi32>
  return
}

// -----

// Verification stops at the first failing check: only the operand is named.
func.func @abs_operand_before_result(%x: tensor<4xi32>) {
  // expected-error @+1 {{operand #0 must be}}
  %0 = tarsel.abs %x : tensor<4xi32> -> tensor<4xi1>
  return
}

// -----

func.func @acosh_unranked(%x: tensor<*xf32>) {
  // expected-error @+1 {{'tarsel.acosh' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float values, but got 'tensor<*xf32>'}}
  %0 = tarsel.acosh %x : tensor<*xf32> -> tensor<*xf32>
  return
}

// -----

func.func @abs_sparse(%x: tensor<4xf32, #tarsel.sparse_tensor_encoding<bitmask, posWidth = 1, crdWidth = 1>>) {
  // expected-error @+1 {{'tarsel.abs' op operand #0 must be Tarsel Tensor of}}
  %0 = tarsel.abs %x : tensor<4xf32, #tarsel.sparse_tensor_encoding<bitmask, posWidth = 1, crdWidth = 1>> -> tensor<4xf32>
  return
}

// -----

func.func @abs_properties(%x: tensor<4xf32>) {
  // expected-error @+1 {{this operation does not support properties}}
  %0 = "tarsel.abs"(%x) <{foo = 1 : i32}> : (tensor<4xf32>) -> tensor<4xf32>
  return
}

// -----

func.func @abs_not_a_tensor(%x: i32) {
  // expected-error @+1 {{invalid kind of type specified}}
  %0 = tarsel.abs %x : i32 -> i32
  return
}

// -----

// The generic form reads any type; verification then names the operand.
func.func @abs_generic_not_a_tensor(%x: i32) {
  // expected-error @+1 {{'tarsel.abs' op operand #0 must be Tarsel Tensor of}}
  %0 = "tarsel.abs"(%x) : (i32) -> i32
  return
}

// -----

func.func @abs_two_operands(%x: tensor<4xi32>) {
  // expected-error @+1 {{'tarsel.abs' op requires a single operand}}
  %0 = "tarsel.abs"(%x, %x) : (tensor<4xi32>, tensor<4xi32>) -> tensor<4xi32>
  return
}

// -----

func.func @rsqrt_element_type(%x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.rsqrt' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.rsqrt %x : tensor<4xf32> -> tensor<4xf16>
  return
}

// -----

// A shape mismatch is caught by the elementwise check first.
func.func @atan_shape(%x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.atan' op all non-scalar operands/results must have the same shape and base type}}
  %0 = tarsel.atan %x : tensor<4xf32> -> tensor<5xf32>
  return
}

// -----

// relu checks the shapes before the elementwise rule.
func.func @relu_shape(%x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.relu' op requires the same shape for all operands and results}}
  %0 = tarsel.relu %x : (tensor<4xf32>) -> tensor<5xf32>
  return
}

// -----

func.func @relu_bool(%x: tensor<4xi1>) {
  // expected-error @+1 {{'tarsel.relu' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or f8E5M2 type or f8E4M3FN type or 8/16/32/64-bit signed integer or 8/16/32/64-bit unsigned integer or complex type with 16-bit float elements or complex type with 32-bit float elements values, but got 'tensor<4xi1>'}}
  %0 = tarsel.relu %x : (tensor<4xi1>) -> tensor<4xi1>
  return
}

// -----

func.func @relu_operand_count(%x: tensor<4xf32>) {
  // expected-error @+1 {{number of operands and types do not match: got 2 operands and 1 types}}
  %0 = tarsel.relu %x, %x : (tensor<4xf32>) -> tensor<4xf32>
  return
}

// -----

func.func @relu_not_a_function_type(%x: tensor<4xf32>) {
  // expected-error @+1 {{invalid kind of type specified: expected builtin.function, but found 'tensor<4xf32>'}}
  %0 = tarsel.relu %x : tensor<4xf32>
  return
}

// -----

// The dictionary needs the `attributes` keyword in the functional-type form.
func.func @relu_dictionary_without_keyword(%x: tensor<4xf32>) {
  // expected-error @+1 {{expected ':'}}
  %0 = tarsel.relu %x {t = 1} : (tensor<4xf32>) -> tensor<4xf32>
  return
}

// -----

func.func @sigmoid_two_operands(%x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.sigmoid' op requires a single operand}}
  %0 = tarsel.sigmoid %x, %x : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>
  return
}

// -----

func.func @silu_unsigned(%x: tensor<4xui8>) {
  // expected-error @+1 {{'tarsel.silu' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or f8E5M2 type or f8E4M3FN type or complex type with 16-bit float elements or complex type with 32-bit float elements values, but got 'tensor<4xui8>'}}
  %0 = tarsel.silu %x : (tensor<4xui8>) -> tensor<4xui8>
  return
}

// -----

func.func @tanh_complex(%x: tensor<4xcomplex<f32>>) {
  // expected-error @+1 {{'tarsel.tanh' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float values, but got 'tensor<4xcomplex<f32>>'}}
  %0 = tarsel.tanh %x : tensor<4xcomplex<f32>> -> tensor<4xcomplex<f32>>
  return
}

// -----

func.func @sin_signed(%x: tensor<4xsi32>) {
  // expected-error @+1 {{'tarsel.sin' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or complex type with 16-bit float elements or complex type with 32-bit float elements values, but got 'tensor<4xsi32>'}}
  %0 = tarsel.sin %x : tensor<4xsi32> -> tensor<4xsi32>
  return
}

// -----

func.func @erf_complex(%x: tensor<4xcomplex<f16>>) {
  // expected-error @+1 {{'tarsel.erf' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float values, but got 'tensor<4xcomplex<f16>>'}}
  %0 = tarsel.erf %x : tensor<4xcomplex<f16>> -> tensor<4xcomplex<f16>>
  return
}

// -----

func.func @exp_element_type_before_shape(%x: tensor<4xf16>) {
  // expected-error @+1 {{'tarsel.exp' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.exp %x : tensor<4xf16> -> tensor<5xf32>
  return
}

// -----

func.func @cosh_not_a_tensor(%x: f32) {
  // expected-error @+1 {{invalid kind of type specified}}
  %0 = tarsel.cosh %x : f32 -> f32
  return
}

// -----

func.func @not_result_type(%x: tensor<8xi1>) {
  // expected-error @+1 {{'tarsel.not' op result #0 must be Tarsel Tensor of Boolean type. values, but got 'tensor<8xui8>'}}
  %0 = tarsel.not %x : tensor<8xi1> -> tensor<8xui8>
  return
}

// -----

func.func @not_shape(%x: tensor<8xi1>) {
  // expected-error @+1 {{'tarsel.not' op all non-scalar operands/results must have the same shape and base type}}
  %0 = tarsel.not %x : tensor<8xi1> -> tensor<4xi1>
  return
}

// -----

func.func @not_unsigned_bool(%x: tensor<8xui1>) {
  // expected-error @+1 {{'tarsel.not' op operand #0 must be Tarsel Tensor of Boolean type. values, but got 'tensor<8xui1>'}}
  %0 = tarsel.not %x : tensor<8xui1> -> tensor<8xui1>
  return
}

// -----

func.func @log_element_type(%x: tensor<4xf16>) {
  // expected-error @+1 {{'tarsel.log' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.log %x : tensor<4xf16> -> tensor<4xf32>
  return
}

// -----

// A declared result whose component type differs from the operand's is not
// what inference gives, and the complex part ops take declared types only
// when they equal the inferred ones.
func.func @imaginary_part_component(%z: tensor<4xcomplex<f32>>) {
  // expected-error @+2 {{'tarsel.imaginary_part' op inferred type(s) 'tensor<4xf32>' are incompatible with return type(s) of operation 'tensor<4xf16>'}}
  // expected-error @+1 {{'tarsel.imaginary_part' op failed to infer returned types}}
  %0 = tarsel.imaginary_part %z : tensor<4xcomplex<f32>> -> tensor<4xf16>
  return
}

// -----

func.func @real_part_component(%z: tensor<2x2xcomplex<f32>>) {
  // expected-error @+2 {{'tarsel.real_part' op inferred type(s) 'tensor<2x2xf32>' are incompatible with return type(s) of operation 'tensor<2x2xf16>'}}
  // expected-error @+1 {{'tarsel.real_part' op failed to infer returned types}}
  %0 = tarsel.real_part %z : tensor<2x2xcomplex<f32>> -> tensor<2x2xf16>
  return
}

// -----

func.func @imaginary_part_shape(%z: tensor<4xcomplex<f32>>) {
  // expected-error @+1 {{'tarsel.imaginary_part' op requires the same shape for all operands and results}}
  %0 = tarsel.imaginary_part %z : tensor<4xcomplex<f32>> -> tensor<5xf32>
  return
}

// -----

func.func @create_complex_inner_type(%a: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.create_complex' op failed to verify that Result 0 and operand 0 must have the same inner element type.}}
  %0 = tarsel.create_complex %a, %a : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xcomplex<f16>>
  return
}

// -----

func.func @create_complex_element_types(%a: tensor<4xf32>, %b: tensor<4xf16>) {
  // expected-error @+1 {{'tarsel.create_complex' op failed to verify that Operands should have same element type.}}
  %0 = tarsel.create_complex %a, %b : (tensor<4xf32>, tensor<4xf16>) -> tensor<4xcomplex<f32>>
  return
}

// -----

func.func @create_complex_shapes(%a: tensor<4xf32>, %b: tensor<5xf32>) {
  // expected-error @+1 {{'tarsel.create_complex' op failed to verify that Operands should have same shape.}}
  %0 = tarsel.create_complex %a, %b : (tensor<4xf32>, tensor<5xf32>) -> tensor<4xcomplex<f32>>
  return
}

// -----

// A dynamic extent does not match a static one between the two parts.
func.func @create_complex_dynamic_shape(%a: tensor<?xf32>, %b: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.create_complex' op failed to verify that Operands should have same shape.}}
  %0 = tarsel.create_complex %a, %b : (tensor<?xf32>, tensor<4xf32>) -> tensor<4xcomplex<f32>>
  return
}

// -----

func.func @create_complex_unranked(%a: tensor<*xf32>, %b: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.create_complex' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or f8E5M2 type or f8E4M3FN type values, but got 'tensor<*xf32>'}}
  %0 = tarsel.create_complex %a, %b : (tensor<*xf32>, tensor<4xf32>) -> tensor<4xcomplex<f32>>
  return
}

// -----

func.func @create_complex_f64(%a: tensor<4xf64>) {
  // expected-error @+1 {{'tarsel.create_complex' op result #0 must be Tarsel Tensor of complex type with 16-bit float elements or complex type with 32-bit float elements values, but got 'tensor<4xcomplex<f64>>'}}
  %0 = tarsel.create_complex %a, %a : (tensor<4xf64>, tensor<4xf64>) -> tensor<4xcomplex<f64>>
  return
}

// -----

func.func @gelu_unknown_approximation(%x: tensor<4xf16>) {
  // expected-error @+2 {{expected mlir::tarsel::Approximate to be one of: none, tanh, sigmoid}}
  // expected-error @+1 {{failed to parse ApproximateAttr parameter 'value' which is to be a `mlir::tarsel::Approximate`}}
  %0 = tarsel.gelu %x approximate = <gelu> : tensor<4xf16> -> tensor<4xf16>
  return
}

// -----

func.func @gelu_approximation_in_dictionary(%x: tensor<4xf16>) {
  // expected-error @+1 {{'tarsel.gelu' op attribute 'approximate' failed to satisfy constraint: The gelu approximation algorithm to use: 'none' | 'tanh' | 'sigmoid'}}
  %0 = tarsel.gelu %x : tensor<4xf16> -> tensor<4xf16> {approximate = 1 : i32}
  return
}

// -----

func.func @gelu_full_attribute_of_other_kind(%x: tensor<4xf16>) {
  // expected-error @+1 {{invalid kind of attribute specified}}
  %0 = tarsel.gelu %x approximate = #tarsel.padding_mode<constant> : tensor<4xf16> -> tensor<4xf16>
  return
}

// -----

func.func @gelu_generic_property_of_other_kind(%x: tensor<4xf16>) {
  // expected-error @+1 {{Invalid attribute `approximate` in property conversion: 1 : i32}}
  %0 = "tarsel.gelu"(%x) <{approximate = 1 : i32}> : (tensor<4xf16>) -> tensor<4xf16>
  return
}

// -----

func.func @gelu_shape(%x: tensor<4x8xf32>) {
  // expected-error @+1 {{'tarsel.gelu' op failed to verify that Result 0 and operand 0 must have the same shape.}}
  %0 = tarsel.gelu %x : tensor<4x8xf32> -> tensor<8x4xf32>
  return
}

// -----

func.func @gelu_element_type_first(%x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.gelu' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.gelu %x : tensor<4xf32> -> tensor<5xf16>
  return
}

// -----

func.func @gelu_complex(%x: tensor<4xcomplex<f32>>) {
  // expected-error @+1 {{'tarsel.gelu' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float values, but got 'tensor<4xcomplex<f32>>'}}
  %0 = tarsel.gelu %x : tensor<4xcomplex<f32>> -> tensor<4xcomplex<f32>>
  return
}

// -----

// Float types outside the dialect's sets are refused everywhere.
func.func @sigmoid_other_float8(%x: tensor<4xf8E4M3>) {
  // expected-error @+1 {{'tarsel.sigmoid' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or f8E5M2 type or f8E4M3FN type or 8/16/32/64-bit signed integer or 8/16/32/64-bit unsigned integer or complex type with 16-bit float elements or complex type with 32-bit float elements values, but got 'tensor<4xf8E4M3>'}}
  %0 = tarsel.sigmoid %x : (tensor<4xf8E4M3>) -> tensor<4xf8E4M3>
  return
}

// -----

func.func @exp_tf32(%x: tensor<4xtf32>) {
  // expected-error @+1 {{'tarsel.exp' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or complex type with 16-bit float elements or complex type with 32-bit float elements values, but got 'tensor<4xtf32>'}}
  %0 = tarsel.exp %x : tensor<4xtf32> -> tensor<4xtf32>
  return
}

// -----

func.func @log_complex_f64(%x: tensor<4xcomplex<f64>>) {
  // expected-error @+1 {{'tarsel.log' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or complex type with 16-bit float elements or complex type with 32-bit float elements values, but got 'tensor<4xcomplex<f64>>'}}
  %0 = tarsel.log %x : tensor<4xcomplex<f64>> -> tensor<4xcomplex<f64>>
  return
}

// -----

// The ranked form of the sigmoid set refuses unranked tensors alike.
func.func @silu_unranked(%x: tensor<*xf32>) {
  // expected-error @+1 {{'tarsel.silu' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or f8E5M2 type or f8E4M3FN type or complex type with 16-bit float elements or complex type with 32-bit float elements values, but got 'tensor<*xf32>'}}
  %0 = tarsel.silu %x : (tensor<*xf32>) -> tensor<*xf32>
  return
}

// -----

func.func @sqrt_result_type(%x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.sqrt' op result #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float values, but got 'tensor<4xsi32>'}}
  %0 = tarsel.sqrt %x : tensor<4xf32> -> tensor<4xsi32>
  return
}

// -----

func.func @round_boolean(%x: tensor<4xi1>) {
  // expected-error @+1 {{'tarsel.round' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float or 32-bit float or 64-bit float or 8/16/32/64-bit signed integer or 8/16/32/64-bit unsigned integer values, but got 'tensor<4xi1>'}}
  %0 = tarsel.round %x : tensor<4xi1> -> tensor<4xi1>
  return
}

// -----

func.func @round_result_element_type(%x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.round' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.round %x : tensor<4xf32> -> tensor<4xf16>
  return
}

// -----

// The elementwise check comes before the same-shape check.
func.func @round_other_shape(%x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.round' op all non-scalar operands/results must have the same shape and base type}}
  %0 = tarsel.round %x : tensor<4xf32> -> tensor<5xf32>
  return
}
