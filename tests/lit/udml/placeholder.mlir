// RUN: tarsel-opt %s -canonicalize -split-input-file -verify-diagnostics --mlir-print-debuginfo | FileCheck %s

// A placeholder for a registered operation becomes that operation, with the
// placeholder's operands, result types, attributes and location.
// CHECK-LABEL: udml.func @resolved
udml.func @resolved(%a: i32) -> f32 {
  // CHECK: %[[C:.*]] = builtin.unrealized_conversion_cast %{{.*}} : i32 to f32 {test.kept} loc(#[[HERE:.*]])
  %0 = udml.placeholder "builtin.unrealized_conversion_cast"(%a) {test.kept} : (i32) -> f32 loc("here")
  // CHECK: return %[[C]] : f32 loc(
  // CHECK: #[[HERE]] = loc("here")
  udml.return %0 : f32
}

// -----

// CHECK-LABEL: udml.func @kept
udml.func @kept(%a: i32) -> f32 {
  // CHECK: placeholder "builtin.unrealized_conversion_cast"(%{{.*}}) {keep_placeholder} : (i32) -> f32
  %0 = udml.placeholder "builtin.unrealized_conversion_cast"(%a) {keep_placeholder} : (i32) -> f32
  udml.return %0 : f32
}

// -----

// CHECK-LABEL: udml.func @unregistered
udml.func @unregistered(%a: i32) {
  // CHECK: placeholder "nodialect.add"(%{{.*}}, %{{.*}}) : (i32, i32) -> i32
  %0 = udml.placeholder "nodialect.add"(%a, %a) : (i32, i32) -> i32
  // CHECK: placeholder "builtin.no_such_op"() : () -> ()
  udml.placeholder "builtin.no_such_op"() : () -> ()
  udml.return
}

// -----

// An operation that would not verify (here: it needs a region) is not
// created; the placeholder stays and says why.
// CHECK-LABEL: udml.func @invalid_target
udml.func @invalid_target() {
  // CHECK: placeholder "builtin.module"() : () -> ()
  // expected-warning @+1 {{placeholder kept: 'builtin.module' op requires one region}}
  udml.placeholder "builtin.module"() : () -> ()
  udml.return
}

// -----

// Attributes inherent to the new operation become its properties.
// CHECK: udml.import [ClangModule] @m from "libm"
// CHECK-NOT: placeholder "
udml.placeholder "udml.import"() {import_type = 1 : i32, module_name = "libm", sym_name = "m"} : () -> ()
