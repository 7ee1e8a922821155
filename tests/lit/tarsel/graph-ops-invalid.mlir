// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+1 {{'tarsel.graph' op graphs do not allow the default symbol visibility attr}}
tarsel.graph @g() attributes {sym_visibility = "private"} {
  tarsel.output
}

// -----

// expected-error @+1 {{'tarsel.graph' op graphs marked 'externalize' must not be private}}
tarsel.graph private externalize @g() {
  tarsel.output
}

// -----

// expected-error @+1 {{'tarsel.graph' op non-private graphs must have a body}}
tarsel.graph @g(tensor<f32>) -> tensor<f32>

// -----

// expected-error @+1 {{'tarsel.graph' op expected 2 results, got 1}}
tarsel.graph @g(%x: tensor<f32>) -> (tensor<f32>, tensor<f32>) {
  tarsel.output %x : tensor<f32>
}

// -----

// A static declared extent does not match another one.
// expected-error @+1 {{'tarsel.graph' op expected 'tensor<4xf32>', got 'tensor<3xf32>'}}
tarsel.graph @g(%x: tensor<3xf32>) -> tensor<4xf32> {
  tarsel.output %x : tensor<3xf32>
}

// -----

// expected-error @+1 {{'tarsel.graph' op expected 'tensor<?x?xf32>', got 'tensor<4xf32>'}}
tarsel.graph @g(%x: tensor<4xf32>) -> tensor<?x?xf32> {
  tarsel.output %x : tensor<4xf32>
}

// -----

// expected-error @+1 {{'tarsel.graph' op expected type 'i32', got 'tensor<i32>'}}
tarsel.graph @g(%x: tensor<i32>) -> i32 {
  tarsel.output %x : tensor<i32>
}

// -----

// expected-error @+1 {{'tarsel.graph' op number of handle inputs must match number of token outputs}}
tarsel.graph @g(%h: !tarsel.handle<i32>) -> () {
  tarsel.output
}

// -----

// expected-error @+1 {{'tarsel.graph' op order of token outputs does not match order of handle inputs}}
tarsel.graph @g(%h: !tarsel.handle<i32>, %k: !tarsel.handle<i32>) -> (!tarsel.token, !tarsel.token) {
  %t = tarsel.create_token : !tarsel.token
  %a, %ta = tarsel.read_handle %h, %t : (<i32>, !tarsel.token) -> (i32, !tarsel.token)
  %b, %tb = tarsel.read_handle %k, %t : (<i32>, !tarsel.token) -> (i32, !tarsel.token)
  tarsel.output %tb, %ta : !tarsel.token, !tarsel.token
}

// -----

// expected-error @+1 {{'tarsel.graph' op expected the 'tarsel.output' terminator}}
tarsel.graph @g() {
  tarsel.isolated_group<"d">() : () -> () {
  }
}

// -----

func.func @f() {
  // expected-error @+1 {{'tarsel.output' op expects parent op 'tarsel.graph'}}
  tarsel.output
}

// -----

tarsel.graph private @p<N: i64>(tensor<4xf32>) -> tensor<4xf32>
// expected-note @-1 {{for parametric op here}}
tarsel.graph @g(%x: tensor<4xf32>) -> tensor<4xf32> {
  // expected-error @+1 {{no bindings provided}}
  %0 = tarsel.invoke @p(%x) : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}

// -----

tarsel.graph private @p<N: i64, M: i64, K: i64>(tensor<4xf32>) -> tensor<4xf32>
// expected-note @-1 {{referring to parametric op here}}
tarsel.graph @g(%x: tensor<4xf32>) -> tensor<4xf32> {
  // expected-error @+1 {{not enough parameters provided by }}
  %0 = tarsel.invoke @p<1 : i64, 2 : i64>(%x) : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}

// -----

// A parametric invoke with an operand more than the signature has.
tarsel.graph private @p<N: i64>(tensor<4xf32>) -> tensor<4xf32>
// expected-note @-1 {{referring to parametric op here with specialized signature '(tensor<4xf32>) -> tensor<4xf32>'}}
tarsel.graph @g(%x: tensor<4xf32>) -> tensor<4xf32> {
  // expected-error @+1 {{input types did not match callee signature}}
  %0 = tarsel.invoke @p<1 : i64>(%x, %x) : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}

// -----

// A parametric invoke with a result fewer than the signature has.
tarsel.graph private @p<N: i64>(tensor<4xf32>) -> (tensor<4xf32>, tensor<4xf32>)
// expected-note @-1 {{referring to parametric op here with specialized signature}}
tarsel.graph @g(%x: tensor<4xf32>) -> tensor<4xf32> {
  // expected-error @+1 {{result types did not match callee signature}}
  %0 = tarsel.invoke @p<1 : i64>(%x) : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}

// -----

tarsel.graph private @p<N: i64>(tensor<4xf32>) -> tensor<4xf32>
// expected-note @-1 {{referring to parametric op here with specialized signature}}
tarsel.graph @g(%x: tensor<4xf16>) -> tensor<4xf32> {
  // expected-error @+1 {{expected an argument of type 'tensor<4xf32>' but got 'tensor<4xf16>'}}
  %0 = tarsel.invoke @p<1 : i64>(%x) : (tensor<4xf16>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}

// -----

tarsel.graph private @q(tensor<4xf32>) -> tensor<4xf32>
// expected-note @-1 {{for parametric op here}}
tarsel.graph @g(%x: tensor<4xf32>) -> tensor<4xf32> {
  // expected-error @+1 {{input types did not match callee signature}}
  %0 = tarsel.invoke @q(%x, %x) : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}

// -----

tarsel.graph private @q(tensor<4xf32>) -> tensor<4xf32>
// expected-note @-1 {{for parametric op here}}
tarsel.graph @g(%x: tensor<4xf32>) -> tensor<4xf16> {
  // expected-error @+1 {{result types did not match callee signature}}
  %0 = tarsel.invoke @q(%x) : (tensor<4xf32>) -> tensor<4xf16>
  tarsel.output %0 : tensor<4xf16>
}

// -----

tarsel.graph @g(%x: tensor<4xf32>) -> tensor<4xf32> {
  // expected-error @+1 {{'tarsel.invoke' op could not resolve the callee #param.constant<@missing> : !param.symbol to a `tarsel.graph` or a `udml.import`}}
  %0 = tarsel.invoke @missing(%x) : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}

// -----

// expected-error @+1 {{failed to parse the body region}}
tarsel.graph @g(%x: tensor<4xf32>) -> tensor<4xf32> {
  // expected-error @+1 {{invalid kind of attribute specified}}
  %0 = tarsel.invoke <#param.constant<@g>>(%x) : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}

// -----

// expected-error @+1 {{failed to parse the body region}}
tarsel.graph @g(%x: tensor<4xf32>) -> tensor<4xf32> {
  // expected-error @+1 {{invalid kind of attribute specified}}
  %0 = tarsel.delegate<@d>(%x) {resource = array<i8>} : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}

// -----

// A flag written twice is a duplicate attribute.
// expected-error @+1 {{attribute 'priv' occurs more than once in the attribute list}}
tarsel.graph private private @g() {
  tarsel.output
}
