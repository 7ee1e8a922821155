// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// An undefined value nobody uses goes; a used one stays.
// CHECK-LABEL: exec.function @undefs
// CHECK-NEXT:    %[[U:.*]] = exec.undef : memref<4xf32>
// CHECK-NEXT:    exec.call<@use>(%[[U]])
// CHECK-NEXT:    exec.return
exec.function @undefs() {
  %0 = exec.undef : memref<4xf32>
  %1 = exec.undef : !exec.type<f32>
  exec.call<@use>(%0) {output_intents = []} : (memref<4xf32>) -> ()
  exec.return
}
