// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @untyped_value() {
  // expected-error @+1 {{invalid kind of attribute specified}}
  %0 = tarsel.constant [1, 2]
  return
}

// -----

func.func @untyped_value_in_dictionary() {
  // expected-error @+1 {{'tarsel.constant' op attribute 'value' failed to satisfy constraint: TypedAttr instance}}
  %0 = tarsel.constant dense<1> : tensor<si32> {value = [1]}
  return
}

// -----

func.func @no_value() {
  // expected-error @+1 {{'tarsel.constant' op requires attribute 'value'}}
  %0 = "tarsel.constant"() : () -> tensor<si32>
  return
}

// -----

func.func @untyped_property() {
  // expected-error @+1 {{Invalid attribute `value` in property conversion: [1]}}
  %0 = "tarsel.constant"() <{value = [1]}> : () -> tensor<si32>
  return
}

// -----

// The result type must be the value's type exactly.
func.func @result_type_of_another_value() {
  // expected-error @+2 {{'tarsel.constant' op inferred type(s) 'tensor<2xsi32>' are incompatible with return type(s) of operation 'tensor<3xsi32>'}}
  // expected-error @+1 {{'tarsel.constant' op failed to infer returned types}}
  %0 = "tarsel.constant"() <{value = dense<[1, 2]> : tensor<2xsi32>}> : () -> tensor<3xsi32>
  return
}

// -----

func.func @operand(%x: tensor<si32>) {
  // expected-error @+1 {{'tarsel.constant' op requires zero operands}}
  %0 = "tarsel.constant"(%x) <{value = dense<1> : tensor<si32>}> : (tensor<si32>) -> tensor<si32>
  return
}
