// RUN: tarsel-opt %s -inline | FileCheck %s

// A private function left without calls is dropped; public ones stay even
// when nothing calls them.
// CHECK-NOT: @callee
udml.func @callee(%a: i32, %b: i32) -> (i32, i32) attributes {sym_visibility = "private"} {
  udml.return %b, %a : i32, i32
}

// CHECK-LABEL: udml.func @inlined(
// CHECK-SAME: %[[A:.*]]: i32, %[[B:.*]]: i32)
// CHECK-NOT: call
// CHECK: return %[[B]], %[[A]] : i32, i32
udml.func @inlined(%a: i32, %b: i32) -> (i32, i32) {
  %0:2 = udml.call @callee(%a, %b) : (i32, i32) -> (i32, i32)
  udml.return %0#0, %0#1 : i32, i32
}

udml.func noinline @no_inline(%a: i32) -> i32 {
  udml.return %a : i32
}
udml.func extern_c @extern(%a: i32) -> i32 {
  udml.return %a : i32
}
udml.func @declaration(i32) -> i32

// Returns are not checked against the results, so a callee may return fewer
// values than its call has results: such a call is not inlined.
udml.func @short_return(%a: i32) -> i32 {
  udml.return
}

// A return of another type than the call's result is not inlined either.
udml.func @other_type(%a: i64) -> i32 {
  udml.return %a : i64
}

// CHECK-LABEL: udml.func @not_inlined(
// CHECK: call @no_inline(
// CHECK: call @extern(
// CHECK: call @declaration(
// CHECK: %[[S:.*]] = call @short_return(
// CHECK: %[[T:.*]] = call @other_type(
// CHECK: return %[[S]], %[[T]]
udml.func @not_inlined(%a: i32, %b: i64) -> (i32, i32) {
  %0 = udml.call @no_inline(%a) : (i32) -> i32
  %1 = udml.call @extern(%0) : (i32) -> i32
  %2 = udml.call @declaration(%1) : (i32) -> i32
  %3 = udml.call @short_return(%2) : (i32) -> i32
  %4 = udml.call @other_type(%b) : (i64) -> i32
  udml.return %3, %4 : i32, i32
}
