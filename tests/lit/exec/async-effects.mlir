// RUN: tarsel-opt %s -split-input-file -canonicalize -cse | FileCheck %s

// An await takes the effects of its body: with a kernel call inside, it
// stays although nothing uses its results; with nothing but values inside,
// it goes.
// CHECK-LABEL: exec.function @unused_awaits
// CHECK-NEXT:    exec.async.await(%arg0) {
// CHECK-NEXT:    ^bb0(%[[X:.*]]: f32):
// CHECK-NEXT:      exec.call<@k>(%[[X]])
// CHECK-NEXT:      exec.yield(%[[X]]) : f32
// CHECK-NEXT:    }
// CHECK-NEXT:    exec.return
exec.function @unused_awaits(%f: !exec.async.future<f32>) {
  %0 = exec.async.await(%f) {
  ^bb0(%x: f32):
    exec.call<@k>(%x) {output_intents = []} : (f32) -> ()
    exec.yield(%x) : f32
  } : (!exec.async.future<f32>) -> !exec.async.future<f32>
  %1 = exec.async.await(%f) {
  ^bb0(%x: f32):
    %s = exec.scalar 2 : i32
    exec.yield(%x) : f32
  } : (!exec.async.future<f32>) -> !exec.async.future<f32>
  exec.return
}

// -----

// A barrier is never dead, and two barriers on one stream stay two.
// CHECK-LABEL: exec.function @barriers
// CHECK-NEXT:    exec.barrier(%arg0)
// CHECK-NEXT:    exec.barrier(%arg0)
// CHECK-NEXT:    exec.return
exec.function @barriers(%s: !exec.compute_stream) {
  %0 = exec.barrier(%s) : !exec.compute_stream
  %1 = exec.barrier(%s) : !exec.compute_stream
  exec.return
}
