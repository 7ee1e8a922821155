// RUN: tarsel-opt %s -split-input-file -canonicalize | FileCheck %s
// RUN: tarsel-opt %s -split-input-file -canonicalize | tarsel-opt -split-input-file | FileCheck %s

// The groups below hold a kernel call, which may have any effect, so that
// they are not erased as dead code.

// A group none of whose results is used loses them all: its yield has no
// operands left, and that form reads back.
// CHECK-LABEL: exec.function @all_results_unused
// CHECK:         exec.isolated_group<"cpu">(%arg0) {
// CHECK-NEXT:    ^bb0(%[[A:.*]]: memref<4xf32>):
// CHECK-NEXT:      exec.call<@k>(%[[A]])
// CHECK-NEXT:      exec.yield(){{$}}
// CHECK-NEXT:    } : (memref<4xf32>) -> (){{$}}
exec.function @all_results_unused(%x: memref<4xf32>) {
  %0:2 = exec.isolated_group<"cpu">(%x) {
  ^bb0(%a: memref<4xf32>):
    exec.call<@k>(%a) {output_intents = []} : (memref<4xf32>) -> ()
    exec.yield(%a, %a) : memref<4xf32>, memref<4xf32>
  } : (memref<4xf32>) -> (memref<4xf32>, memref<4xf32>)
  exec.return
}

// -----

// Only the used result stays; its users take the new group's result #0.
// CHECK-LABEL: exec.function @middle_result_used
// CHECK:         %[[G:.*]] = exec.isolated_group<"cpu">(%arg0, %arg1) attributes {e.keep} {
// CHECK-NEXT:    ^bb0(%[[A:.*]]: f32, %[[B:.*]]: i32):
// CHECK-NEXT:      exec.call<@k>(%[[A]])
// CHECK-NEXT:      exec.yield(%[[B]]) : i32
// CHECK-NEXT:    } : (f32, i32) -> i32
// CHECK-NEXT:    exec.return %[[G]] : i32
exec.function @middle_result_used(%x: f32, %y: i32) outs = (%o: i32) -> i32 {
  %0:3 = exec.isolated_group<"cpu">(%x, %y) attributes {e.keep} {
  ^bb0(%a: f32, %b: i32):
    exec.call<@k>(%a) {output_intents = []} : (f32) -> ()
    exec.yield(%a, %b, %a) : f32, i32, f32
  } : (f32, i32) -> (f32, i32, f32)
  exec.return %0#1 : i32
}

// -----

// An operand whose region argument is unused is dropped with the argument;
// the others still match theirs.
// CHECK-LABEL: exec.function @middle_operand_unused
// CHECK:         %[[G:.*]]:2 = exec.isolated_group<"gpu">(%arg0, %arg2) {
// CHECK-NEXT:    ^bb0(%[[A:.*]]: f32, %[[C:.*]]: i64):
// CHECK-NEXT:      exec.yield(%[[A]], %[[C]]) : f32, i64
// CHECK-NEXT:    } : (f32, i64) -> (f32, i64)
exec.function @middle_operand_unused(%x: f32, %y: i32, %z: i64, %p: f32, %q: i64) outs = (%o: f32, %r: i64) -> (f32, i64) {
  %0:2 = exec.isolated_group<"gpu">(%x, %y, %z) {
  ^bb0(%a: f32, %b: i32, %c: i64):
    exec.yield(%a, %c) : f32, i64
  } : (f32, i32, i64) -> (f32, i64)
  exec.return %0#0, %0#1 : f32, i64
}

// -----

// Both patterns on one group: the unused results go, then the inputs that
// only they used.
// CHECK-LABEL: exec.function @both_unused
// CHECK:         %[[G:.*]] = exec.isolated_group<"cpu">(%arg1) {
// CHECK-NEXT:    ^bb0(%[[B:.*]]: i32):
// CHECK-NEXT:      exec.yield(%[[B]]) : i32
// CHECK-NEXT:    } : (i32) -> i32
exec.function @both_unused(%x: f32, %y: i32) outs = (%o: i32) -> i32 {
  %0:2 = exec.isolated_group<"cpu">(%x, %y) {
  ^bb0(%a: f32, %b: i32):
    exec.yield(%a, %b) : f32, i32
  } : (f32, i32) -> (f32, i32)
  exec.return %0#1 : i32
}

// -----

// Everything used: nothing changes.
// CHECK-LABEL: exec.function @all_used
// CHECK:         %[[G:.*]]:2 = exec.isolated_group<"cpu">(%arg0, %arg1) {
// CHECK-NEXT:    ^bb0(%[[A:.*]]: f32, %[[B:.*]]: i32):
// CHECK-NEXT:      exec.yield(%[[A]], %[[B]]) : f32, i32
// CHECK-NEXT:    } : (f32, i32) -> (f32, i32)
// CHECK-NEXT:    exec.return %[[G]]#0, %[[G]]#1 : f32, i32
exec.function @all_used(%x: f32, %y: i32) outs = (%o: f32, %p: i32) -> (f32, i32) {
  %0:2 = exec.isolated_group<"cpu">(%x, %y) {
  ^bb0(%a: f32, %b: i32):
    exec.yield(%a, %b) : f32, i32
  } : (f32, i32) -> (f32, i32)
  exec.return %0#0, %0#1 : f32, i32
}
