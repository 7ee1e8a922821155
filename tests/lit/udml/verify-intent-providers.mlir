// RUN: tarsel-opt %s -verify-intent-providers -split-input-file -verify-diagnostics | FileCheck %s

// Functions, calls and returns report one intent per input and output; the
// pass leaves the module as it was.
// CHECK-LABEL: udml.func @callee
udml.func @callee(%a: i32 {udml.intent = #udml.intent<inout>}, %b: i32) -> (i32, f32 {udml.intent = #udml.intent<return>})
udml.func @caller(%a: i32, %b: i32) -> i32 {
  %0:2 = udml.call @callee(%a, %b) : (i32, i32) -> (i32, f32)
  udml.return %0#0 : i32
}

// -----

// Recursion, direct or through another function, ends.
// CHECK-LABEL: udml.func @self
udml.func @self(%a: i32, %b: i32) -> i32 {
  %0 = udml.call @self(%b, %a) : (i32, i32) -> i32
  udml.return %0 : i32
}
udml.func @even(%a: i32) -> i32 {
  %0 = udml.call @odd(%a) : (i32) -> i32
  udml.return %0 : i32
}
udml.func @odd(%a: i32) -> i32 {
  %0 = udml.call @even(%a) : (i32) -> i32
  udml.return %0 : i32
}

// -----

// An unresolvable callee is reported, and its call still answers one intent
// per operand.
udml.import [MLIR] @imp
udml.func @into_import(%a: i32) {
  // expected-error @+2 {{'udml.call' op failed to resolve callee to get input intents}}
  // expected-error @+1 {{'udml.call' op failed to resolve callee to get output intents}}
  udml.call @imp::@g(%a) : (i32) -> ()
  udml.return
}
