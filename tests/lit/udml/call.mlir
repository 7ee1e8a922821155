// RUN: tarsel-opt %s -split-input-file -verify-diagnostics | FileCheck %s

// CHECK-LABEL: udml.func @plain
udml.func @f(i32)
udml.func @plain(%a: i32) {
  // CHECK: call @f(%{{.*}})  : (i32) -> ()
  udml.call @f(%a) : (i32) -> ()
  udml.return
}

// -----

udml.func @f(i32)
// expected-error @+1 {{failed to parse the body region}}
udml.func @no_arrow(%a: i32) {
  // expected-error @+1 {{failed to parse the signature}}
  udml.call @f(%a) : (i32)
  udml.return
}

// -----

// Every operand needs a type: the extra operand is an error, not dropped.
udml.func @f(i32)
// expected-error @+1 {{failed to parse the body region}}
udml.func @two_operands(%a: i32, %b: i32) {
  // expected-error @+1 {{number of operands and types do not match: got 2 operands and 1 types}}
  udml.call @f(%a, %b) : (i32) -> ()
  udml.return
}

// -----

udml.func @f(i32)
udml.func @extra_operand(%a: i32) {
  // expected-error @+1 {{input types did not match callee signature}}
  udml.call @f(%a, %a) : (i32, i32) -> ()
  udml.return
}
// expected-note @-6 {{for parametric op here}}

// -----

// expected-note @+1 {{for parametric op here}}
udml.func @f(i32) -> f32
udml.func @wrong_result(%a: i32) {
  // expected-error @+1 {{result types did not match callee signature}}
  %0 = udml.call @f(%a) : (i32) -> f64
  udml.return
}

// -----

// expected-note @+1 {{for parametric op here}}
udml.func @f<T: !param.type>(i32)
udml.func @unbound(%a: i32) {
  // expected-error @+1 {{no bindings provided}}
  udml.call @f(%a) : (i32) -> ()
  udml.return
}

// -----

// expected-note @+1 {{referring to parametric op here}}
udml.func @f<T: !param.type, N: index>(i32)
udml.func @one_value(%a: i32) {
  // expected-error @+1 {{not enough parameters provided by #param.bind<@f, [i32]> : !param.symbol}}
  udml.call @f<i32>(%a) : (i32) -> ()
  udml.return
}

// -----

// expected-note @+1 {{referring to parametric op here}}
udml.func @f<T: !param.type, N: index>(i32)
udml.func @three_values(%a: i32) {
  // expected-error @+1 {{not enough parameters provided by}}
  udml.call @f<i32, 2 : index, 3 : index>(%a) : (i32) -> ()
  udml.return
}

// -----

// The parameter of an enclosing namespace comes first.
udml.namespace @ns<T: !param.type> {
  // expected-note @+1 {{for parametric op here}}
  udml.func @g<N: index>(!param.param_ref<#param.ref<T> : !param.type>) -> index
}
udml.func @enclosing(%a: f32) {
  // expected-error @+1 {{got binding of type 'index' for decl T of type '!param.type'}}
  %0 = udml.call @ns::@g<4 : index, f32>(%a) : (f32) -> index
  udml.return
}

// -----

// CHECK-LABEL: udml.func @enclosing_ok
udml.namespace @ns<T: !param.type> {
  udml.func @g<N: index>(!param.param_ref<#param.ref<T> : !param.type>) -> index
}
udml.func @enclosing_ok(%a: f32) {
  // CHECK: call @ns::@g<f32, 4 : index>
  %0 = udml.call @ns::@g<f32, 4 : index>(%a) : (f32) -> index
  udml.return
}

// -----

// A declaration typed by another parameter takes that parameter's binding.
// CHECK-LABEL: udml.func @dependent
udml.func @f<T: !param.type, V: !param.param_ref<#param.ref<T> : !param.type>>(!param.param_ref<#param.ref<T> : !param.type>)
udml.func @dependent(%a: i32) {
  // CHECK: call @f<i32, 4 : i32>
  udml.call @f<i32, 4 : i32>(%a) : (i32) -> ()
  udml.return
}

// -----

// expected-note @+1 {{for parametric op here}}
udml.func @f<T: !param.type, V: !param.param_ref<#param.ref<T> : !param.type>>(!param.param_ref<#param.ref<T> : !param.type>)
udml.func @dependent_wrong(%a: i32) {
  // expected-error @+1 {{got binding of type 'i64' for decl V of type 'i32'}}
  udml.call @f<i32, 4 : i64>(%a) : (i32) -> ()
  udml.return
}

// -----

// expected-note @+1 {{referring to parametric op here with specialized signature '(i32) -> i32'}}
udml.func @f<T: !param.type>(!param.param_ref<#param.ref<T> : !param.type>) -> !param.param_ref<#param.ref<T> : !param.type>
udml.func @specialized_argument(%a: f32) {
  // expected-error @+1 {{expected an argument of type 'i32' but got 'f32'}}
  %0 = udml.call @f<i32>(%a) : (f32) -> i32
  udml.return
}

// -----

// expected-note @+1 {{referring to parametric op here with specialized signature '(i32) -> i32'}}
udml.func @f<T: !param.type>(!param.param_ref<#param.ref<T> : !param.type>) -> !param.param_ref<#param.ref<T> : !param.type>
udml.func @specialized_result(%a: i32) {
  // expected-error @+1 {{expected a result of type 'i32' but got 'f32'}}
  %0 = udml.call @f<i32>(%a) : (i32) -> f32
  udml.return
}

// -----

// A parametric callee also checks the counts against the specialised
// signature.
// expected-note @+1 {{referring to parametric op here with specialized signature '(i32) -> i32'}}
udml.func @f<T: !param.type>(!param.param_ref<#param.ref<T> : !param.type>) -> !param.param_ref<#param.ref<T> : !param.type>
udml.func @specialized_count(%a: i32) {
  // expected-error @+1 {{input types did not match callee signature}}
  %0 = udml.call @f<i32>(%a, %a) : (i32, i32) -> i32
  udml.return
}

// -----

// expected-note @+1 {{referring to parametric op here with specialized signature '(i32) -> i32'}}
udml.func @f<T: !param.type>(!param.param_ref<#param.ref<T> : !param.type>) -> !param.param_ref<#param.ref<T> : !param.type>
udml.func @specialized_no_result(%a: i32) {
  // expected-error @+1 {{result types did not match callee signature}}
  udml.call @f<i32>(%a) : (i32) -> ()
  udml.return
}

// -----

// Calls into an imported module are resolved by name only.
// CHECK-LABEL: udml.func @imported
udml.import [MLIR] @imp
udml.func @imported(%a: i32) {
  // CHECK: call @imp::@g(%{{.*}})  : (i32) -> (f32, f64)
  %0:2 = udml.call @imp::@g(%a) : (i32) -> (f32, f64)
  udml.return
}

// -----

udml.class @C {
}
udml.func @not_a_function() {
  // expected-error @+1 {{'udml.call' op could not resolve the callee to a `udml.func` or a `udml.import`}}
  udml.call @C() : () -> ()
  udml.return
}

// -----

udml.func @missing() {
  // expected-error @+1 {{'udml.call' op could not resolve the callee to a `udml.func` or a `udml.import`}}
  udml.call @nothing() : () -> ()
  udml.return
}

// -----

udml.func @callee_type() {
  // expected-error @+1 {{'udml.call' op expected a callee expression of type `symbol`}}
  udml.call #param.ref<F> : !param.type() : () -> ()
  udml.return
}

// -----

// A callee that is still a parameter expression is not resolved.
// CHECK-LABEL: udml.func @unresolved_parameter
udml.func @unresolved_parameter() {
  // CHECK: call <#param.bind<#param.ref<F> : !param.symbol, [i32]> : !param.symbol>()  : () -> ()
  udml.call <#param.bind<#param.ref<F> : !param.symbol, [i32]> : !param.symbol>() : () -> ()
  udml.return
}

// -----

udml.func @ref_is_no_parameter_expression() {
  // expected-error @+1 {{'udml.call' op expected a parameter attribute if the callee is not resolved}}
  udml.call #param.ref<F> : !param.symbol() : () -> ()
  udml.return
}

// -----

udml.func @not_a_parameter() {
  // expected-error @+1 {{'udml.call' op expected a parameter attribute if the callee is not resolved}}
  "udml.call"() <{callee = #udml.typed_symbol_ref<@x : !param.symbol>}> : () -> ()
  udml.return
}

// -----

// expected-error @+1 {{failed to parse the body region}}
udml.func @bad_lifecycle() {
  // expected-error @+1 {{'udml.call' op attribute 'lifecycle_phases' failed to satisfy constraint: }}
  udml.call @bad_lifecycle() {lifecycle_phases = 1 : i32} : () -> ()
  udml.return
}
