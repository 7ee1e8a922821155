// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-op-generic | tarsel-opt | FileCheck %s

// An empty outs group is not printed; the form with it reads back.
// CHECK-LABEL: exec.function @awaits
// CHECK-NEXT:    %[[R:.*]] = exec.async.await(%arg0) {
// CHECK-NEXT:    ^bb0(%[[X:.*]]: f32):
// CHECK-NEXT:      exec.yield(%[[X]]) : f32
// CHECK-NEXT:    } : (!exec.async.future<f32>) -> !exec.async.future<f32>
// CHECK-NEXT:    exec.async.await(%arg0) {
// CHECK:         %{{.*}}:2 = exec.async.await(%arg0, %arg1) outs = (%arg2, %[[R]]) attributes {e.tag} {
// CHECK-NEXT:    ^bb0(%[[A:.*]]: f32, %[[B:.*]]: memref<4xf32>):
// CHECK-NEXT:      exec.yield(%[[B]], %[[A]]) : memref<4xf32>, f32
// CHECK-NEXT:    } : (!exec.async.future<f32>, !exec.async.memref<4xf32>, !exec.task_result<i32>, !exec.async.future<f32>) -> (!exec.async.memref<4xf32>, !exec.task_result<f32>)
exec.function @awaits(%f: !exec.async.future<f32>, %m: !exec.async.memref<4xf32>, %t: !exec.task_result<i32>) {
  %0 = exec.async.await(%f) {
  ^bb0(%x: f32):
    exec.yield(%x) : f32
  } : (!exec.async.future<f32>) -> !exec.async.future<f32>
  %1 = exec.async.await(%f) outs = () {
  ^bb0(%x: f32):
    exec.yield(%x) : f32
  } : (!exec.async.future<f32>) -> !exec.async.future<f32>
  %2:2 = exec.async.await(%f, %m) outs = (%t, %0) attributes {e.tag} {
  ^bb0(%a: f32, %b: memref<4xf32>):
    exec.yield(%b, %a) : memref<4xf32>, f32
  } : (!exec.async.future<f32>, !exec.async.memref<4xf32>, !exec.task_result<i32>, !exec.async.future<f32>) -> (!exec.async.memref<4xf32>, !exec.task_result<f32>)
  exec.return
}

// CHECK-LABEL: exec.function @barriers
// CHECK-NEXT:    %[[S:.*]] = exec.barrier(%arg0) : !exec.compute_stream
// CHECK-NEXT:    exec.barrier(%[[S]]) {e.tag} : !exec.compute_stream
exec.function @barriers(%s: !exec.compute_stream) {
  %0 = exec.barrier(%s) : !exec.compute_stream
  %1 = exec.barrier(%0) {e.tag} : !exec.compute_stream
  exec.return
}
