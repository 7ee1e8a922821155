// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @read_of_another_type(%h: !tarsel.handle<tensor<4xf32>>, %t: !tarsel.token) {
  // expected-error @+1 {{'tarsel.read_handle' op output type expected to be 'tensor<4xf32>', got 'tensor<4xf16>'}}
  %o, %t1 = tarsel.read_handle %h, %t : (<tensor<4xf32>>, !tarsel.token) -> (tensor<4xf16>, !tarsel.token)
  return
}

// -----

func.func @read_of_a_tensor(%x: tensor<4xf32>, %t: !tarsel.token) {
  // expected-error @+1 {{'tarsel.read_handle' op operand #0 must be , but got 'tensor<4xf32>'}}
  %o, %t1 = "tarsel.read_handle"(%x, %t) : (tensor<4xf32>, !tarsel.token) -> (tensor<4xf32>, !tarsel.token)
  return
}

// -----

func.func @read_after_another_handle(%h: !tarsel.handle<i32>, %g: !tarsel.handle<i32>, %v: i32, %t: !tarsel.token) {
  %t1 = tarsel.write_handle %g, %v, %t : (<i32>, i32, !tarsel.token) -> !tarsel.token
  // expected-error @+1 {{'tarsel.read_handle' op failed to verify that input token must come from an operation on the same handle}}
  %o, %t2 = tarsel.read_handle %h, %t1 : (<i32>, !tarsel.token) -> (i32, !tarsel.token)
  return
}

// -----

func.func @read_handle_type_in_token_place(%h: !tarsel.handle<i32>, %t: !tarsel.token) {
  // expected-error @+1 {{invalid kind of type specified: expected tarsel.token, but found '!tarsel.handle<i32>'}}
  %o, %t1 = tarsel.read_handle %h, %t : (<i32>, !tarsel.handle<i32>) -> (i32, !tarsel.token)
  return
}

// -----

func.func @read_token_type_in_handle_place(%h: !tarsel.handle<i32>, %t: !tarsel.token) {
  // expected-error @+1 {{invalid kind of type specified: expected tarsel.handle, but found '!tarsel.token'}}
  %o, %t1 = tarsel.read_handle %h, %t : (!tarsel.token, !tarsel.token) -> (i32, !tarsel.token)
  return
}

// -----

func.func @write_of_another_type(%h: !tarsel.handle<tensor<4xf32>>, %v: tensor<2xf32>, %t: !tarsel.token) {
  // expected-error @+1 {{'tarsel.write_handle' op data type expected to be 'tensor<4xf32>', got 'tensor<2xf32>'}}
  %t1 = tarsel.write_handle %h, %v, %t : (<tensor<4xf32>>, tensor<2xf32>, !tarsel.token) -> !tarsel.token
  return
}

// -----

func.func @write_after_another_handle(%h: !tarsel.handle<i32>, %g: !tarsel.handle<i32>, %v: i32, %t: !tarsel.token) {
  %t1 = tarsel.write_handle %g, %v, %t : (<i32>, i32, !tarsel.token) -> !tarsel.token
  // expected-error @+1 {{'tarsel.write_handle' op failed to verify that input token must come from an operation on the same handle}}
  %t2 = tarsel.write_handle %h, %v, %t1 : (<i32>, i32, !tarsel.token) -> !tarsel.token
  return
}

// -----

func.func @write_giving_a_tensor(%h: !tarsel.handle<i32>, %v: i32, %t: !tarsel.token) {
  // expected-error @+1 {{'tarsel.write_handle' op result #0 must be token, but got 'tensor<i32>'}}
  %t1 = "tarsel.write_handle"(%h, %v, %t) : (!tarsel.handle<i32>, i32, !tarsel.token) -> tensor<i32>
  return
}

// -----

func.func @create_token_of_a_tensor() {
  // expected-error @+1 {{'tarsel.create_token' op result #0 must be token, but got 'tensor<f32>'}}
  %t = "tarsel.create_token"() : () -> tensor<f32>
  return
}

// -----

func.func @create_token_parsed_as_a_tensor() {
  // expected-error @+1 {{invalid kind of type specified: expected tarsel.token, but found 'tensor<f32>'}}
  %t = tarsel.create_token : tensor<f32>
  return
}

// -----

func.func @join_of_two_handles(%h: !tarsel.handle<i32>, %g: !tarsel.handle<i32>, %t: !tarsel.token) {
  %c = tarsel.create_token : !tarsel.token
  %a, %ta = tarsel.read_handle %h, %t : (<i32>, !tarsel.token) -> (i32, !tarsel.token)
  %b, %tb = tarsel.read_handle %g, %t : (<i32>, !tarsel.token) -> (i32, !tarsel.token)
  // The handle compared with is that of the first handle token, operand #1.
  // expected-error @+1 {{'tarsel.join_token' op expected input token '%out_token_1' to represent state for '%arg0', found that it represents '%arg1'}}
  %j = tarsel.join_token %c, %ta, %t, %tb : (!tarsel.token, !tarsel.token, !tarsel.token, !tarsel.token) -> !tarsel.token
  return
}

// -----

func.func @join_of_a_tensor(%t: !tarsel.token, %x: tensor<f32>) {
  // expected-error @+1 {{'tarsel.join_token' op operand #2 must be variadic of token, but got 'tensor<f32>'}}
  %j = "tarsel.join_token"(%t, %t, %x) : (!tarsel.token, !tarsel.token, tensor<f32>) -> !tarsel.token
  return
}

// -----

func.func @join_without_operands() {
  // expected-error @+1 {{'tarsel.join_token' op expected 1 or more operands, but found 0}}
  %j = "tarsel.join_token"() : () -> !tarsel.token
  return
}

// -----

func.func @join_with_too_few_types(%t: !tarsel.token) {
  // expected-error @+1 {{number of operands and types do not match: got 1 operands and 0 types}}
  %j = tarsel.join_token %t, %t : (!tarsel.token) -> !tarsel.token
  return
}
