// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-op-generic | tarsel-opt | FileCheck %s

// CHECK-LABEL: exec.function @phases
exec.function @phases(%x: memref<4xf32>, %s: !exec.compute_stream, %t: !exec.type<f32>, %c: !exec.context<"k">) outs = (%y: memref<4xf32>) -> memref<4xf32> {
  // An init without operands: empty parentheses, and the context type alone
  // after the empty input list.
  // CHECK: %[[C0:.*]] = exec.init<@k>() : () -> !exec.context<"k">
  %c0 = exec.init<@k>() : () -> !exec.context<"k">
  // CHECK: %{{.*}} = exec.init<@k>(%arg0, %arg1) {e.tag} : (memref<4xf32>, !exec.compute_stream) -> !exec.context<"k">
  %c1 = exec.init<@k>(%x, %s) {e.tag} : (memref<4xf32>, !exec.compute_stream) -> !exec.context<"k">
  // CHECK: %[[C2:.*]] = exec.prepare<@k>(%arg0, %arg2 *, %arg4) outs = (%[[C0]]) : (memref<4xf32>, !exec.type<f32>, memref<4xf32>, !exec.context<"k">) -> !exec.context<"k">
  %c2 = exec.prepare<@k>(%x, %t *, %y) outs = (%c0) : (memref<4xf32>, !exec.type<f32>, memref<4xf32>, !exec.context<"k">) -> !exec.context<"k">
  // An empty first group: "(" then " *, ".
  // CHECK: %{{.*}} = exec.prepare<@k>( *, %arg4) outs = (%[[C2]]) : (memref<4xf32>, !exec.context<"k">) -> !exec.context<"k">
  %c3 = exec.prepare<@k>( *, %y) outs = (%c2) : (memref<4xf32>, !exec.context<"k">) -> !exec.context<"k">
  // CHECK: %{{.*}} = exec.prepare<@k>( *, ) outs = (%arg3) : (!exec.context<"k">) -> !exec.context<"k">
  %c4 = exec.prepare<@k>( *, ) outs = (%c) : (!exec.context<"k">) -> !exec.context<"k">
  // A reshape of the context alone prints "()".
  // CHECK: %{{.*}} = exec.reshape<@k>() outs = (%arg3) : (!exec.context<"k">) -> !exec.context<"k">
  %c5 = exec.reshape<@k>() outs = (%c) : (!exec.context<"k">) -> !exec.context<"k">
  // CHECK: %{{.*}} = exec.reshape<@k>(%arg0, %arg2) outs = (%arg3) : (memref<4xf32>, !exec.type<f32>, !exec.context<"k">) -> !exec.context<"k">
  %c6 = exec.reshape<@k>(%x, %t) outs = (%c) : (memref<4xf32>, !exec.type<f32>, !exec.context<"k">) -> !exec.context<"k">
  // Without outputs no `outs` clause; without results "-> ()".
  // CHECK: exec.infer_type<@k>(%arg0) {output_intents = []} : (memref<4xf32>) -> (){{$}}
  exec.infer_type<@k>(%x) {output_intents = []} : (memref<4xf32>) -> ()
  // CHECK: %{{.*}}:2 = exec.infer_type<@k>(%arg0) outs = (%arg2, %arg2) {output_intents = [#udml.intent<out>, #udml.intent<return>]} : (memref<4xf32>, !exec.type<f32>, !exec.type<f32>) -> (!exec.type<f32>, !exec.type<f32>)
  %m:2 = exec.infer_type<@k>(%x) outs = (%t, %t) {output_intents = [#udml.intent<out>, #udml.intent<return>]} : (memref<4xf32>, !exec.type<f32>, !exec.type<f32>) -> (!exec.type<f32>, !exec.type<f32>)
  // The stream is written last but its type comes first.
  // CHECK: %[[E:.*]] = exec.encode<@k>(%arg0) outs = (%arg4) to %arg1 {output_intents = [#udml.intent<out>]} : (!exec.compute_stream, memref<4xf32>, memref<4xf32>) -> memref<4xf32>
  %e = exec.encode<@k>(%x) outs = (%y) to %s {output_intents = [#udml.intent<out>]} : (!exec.compute_stream, memref<4xf32>, memref<4xf32>) -> memref<4xf32>
  // An empty outs group is still written.
  // CHECK: exec.encode<@k>() outs = () to %arg1 {output_intents = []} : (!exec.compute_stream) -> (){{$}}
  exec.encode<@k>() outs = () to %s {output_intents = []} : (!exec.compute_stream) -> ()
  // CHECK: exec.return %[[E]]
  exec.return %e : memref<4xf32>
}
