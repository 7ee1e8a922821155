// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// A group whose region has more than one block keeps its unused results.
// (The loop keeps the blocks from being merged into one.)
// CHECK-LABEL: exec.function @loop
// CHECK:         %{{.*}} = exec.isolated_group<"cpu">(%arg0, %arg1) {
// CHECK-NEXT:    ^bb0(%[[A:.*]]: f32, %[[B:.*]]: i1):
// CHECK-NEXT:      cf.br ^bb1
// CHECK-NEXT:    ^bb1:
// CHECK-NEXT:      exec.call<@k>(%[[A]])
// CHECK-NEXT:      cf.cond_br %[[B]], ^bb1, ^bb2
// CHECK-NEXT:    ^bb2:
// CHECK-NEXT:      exec.yield(%[[A]]) : f32
// CHECK-NEXT:    } : (f32, i1) -> f32
exec.function @loop(%x: f32, %c: i1) {
  %0 = exec.isolated_group<"cpu">(%x, %c) {
  ^bb0(%a: f32, %b: i1):
    cf.br ^bb1
  ^bb1:
    exec.call<@k>(%a) {output_intents = []} : (f32) -> ()
    cf.cond_br %b, ^bb1, ^bb2
  ^bb2:
    exec.yield(%a) : f32
  } : (f32, i1) -> f32
  exec.return
}
