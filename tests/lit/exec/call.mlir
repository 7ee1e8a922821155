// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-op-generic | tarsel-opt | FileCheck %s

// CHECK-LABEL: exec.function @calls
exec.function @calls(%x: memref<4xf32>, %t: !exec.type<f32>, %u: !exec.task<f32>) outs = (%y: memref<4xf32>, %z: memref<4xf32>) -> (memref<4xf32>, memref<4xf32>) {
  // Without outputs no `outs` clause is written.
  // CHECK: exec.call<@k>(%arg0, %arg1) {output_intents = []} : (memref<4xf32>, !exec.type<f32>) -> (){{$}}
  exec.call<@k>(%x, %t) {output_intents = []} : (memref<4xf32>, !exec.type<f32>) -> ()
  // An empty `outs` list reads like an absent one.
  // CHECK: exec.call<@k>() {output_intents = []} : () -> (){{$}}
  exec.call<@k>() outs = () {output_intents = []} : () -> ()
  // CHECK: %[[R:.*]]:2 = exec.call<@k>(%arg0) outs = (%arg3, %arg4) {e.tag = 1 : i64, output_intents = [#udml.intent<out>, #udml.intent<return>]} : (memref<4xf32>, memref<4xf32>, memref<4xf32>) -> (memref<4xf32>, memref<4xf32>)
  %r:2 = exec.call<@k>(%x) outs = (%y, %z) {e.tag = 1, output_intents = [#udml.intent<out>, #udml.intent<return>]} : (memref<4xf32>, memref<4xf32>, memref<4xf32>) -> (memref<4xf32>, memref<4xf32>)
  // A dispatched call: the keyword stands between the op name and "<".
  // CHECK: %{{.*}} = exec.call dispatch <@k>(%arg0) outs = (%arg2) {output_intents = [#udml.intent<return>]} : (memref<4xf32>, !exec.task<f32>) -> !exec.task<f32>
  %d = exec.call dispatch <@k>(%x) outs = (%u) {output_intents = [#udml.intent<return>]} : (memref<4xf32>, !exec.task<f32>) -> !exec.task<f32>
  // Meta values are inputs, outputs and results of a call.
  // CHECK: %{{.*}} = exec.call<@tarsel.add>(%arg1) outs = (%arg1) {output_intents = [#udml.intent<param>]} : (!exec.type<f32>, !exec.type<f32>) -> !exec.type<f32>
  %m = exec.call<@"tarsel.add">(%t) outs = (%t) {output_intents = [#udml.intent<param>]} : (!exec.type<f32>, !exec.type<f32>) -> !exec.type<f32>
  // CHECK: exec.return %[[R]]#0, %[[R]]#1
  exec.return %r#0, %r#1 : memref<4xf32>, memref<4xf32>
}

// The older spelling of the segment sizes is read; the newer one is written.
// CHECK-LABEL: exec.function @older_segment_name
// CHECK: exec.call<@k>(%arg0) outs = (%arg1) {output_intents = [#udml.intent<out>]}
exec.function @older_segment_name(%x: f32) outs = (%y: f32) -> f32 {
  %0 = "exec.call"(%x, %y) <{identifier = @k, output_intents = [#udml.intent<out>], operand_segment_sizes = array<i32: 1, 1>}> : (f32, f32) -> f32
  exec.return %0 : f32
}
