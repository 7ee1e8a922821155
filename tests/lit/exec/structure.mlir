// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-op-generic | tarsel-opt | FileCheck %s

// Functions, groups and their terminators print in their custom forms and
// read back, through text, bytecode and the generic form.

// An empty destination list and an empty result list are not written.
// CHECK-LABEL: exec.function @no_results(){{$}}
exec.function @no_results() outs = () -> ()

// Without results the destination list is printed among the inputs.
// CHECK-LABEL: exec.function @outs_without_results(f32, i32){{$}}
exec.function @outs_without_results(f32) outs = (i32)

// A declaration prints its arguments as types.
// CHECK-LABEL: exec.function private @declaration(memref<4xf32>) outs = (memref<4xf32>) -> memref<4xf32>{{$}}
exec.function private @declaration(memref<4xf32>) outs = (memref<4xf32>) -> memref<4xf32>

// CHECK-LABEL: exec.function nested @nested_visibility(){{$}}
exec.function nested @nested_visibility()

// The destination count is not compared with the result count: the last two
// inputs print as destinations.
// CHECK-LABEL: exec.function @two_results(f32) outs = (i32, f64) -> (i32, f64){{$}}
exec.function @two_results(f32, i32) outs = (f64) -> (i32, f64)

// A function-typed result and results with attributes are parenthesized;
// argument and result attributes read back.
// CHECK-LABEL: exec.function @function_result(i32 {e.a = 1 : i64}) outs = ((i32) -> i32) -> ((i32) -> i32){{$}}
exec.function @function_result(i32 {e.a = 1}) outs = ((i32) -> i32) -> ((i32) -> i32)
// CHECK-LABEL: exec.function @result_attrs() outs = (f32) -> (f32 {e.r}){{$}}
exec.function @result_attrs() outs = (f32) -> (f32 {e.r})
// CHECK-LABEL: exec.function @second_result_attrs() outs = (f32, i32) -> (f32, i32 {e.r}){{$}}
exec.function @second_result_attrs() outs = (f32, i32) -> (f32, i32 {e.r})

// CHECK-LABEL: exec.function @with_attributes() attributes {e.x = "y"}{{$}}
exec.function @with_attributes() attributes {e.x = "y"}

// CHECK-LABEL: exec.function @main(%arg0: memref<4xf32> {e.in}) outs = (%arg1: memref<4xf32>) -> memref<4xf32> {
// CHECK-NEXT:    %[[G:.*]]:2 = exec.isolated_group<"cpu">(%arg0, %arg1) attributes {e.g} {
// CHECK-NEXT:    ^bb0(%[[A:.*]]: memref<4xf32>, %[[B:.*]]: memref<4xf32>):
// CHECK-NEXT:      exec.yield(%[[A]], %[[B]]) : memref<4xf32>, memref<4xf32>
// CHECK-NEXT:    } : (memref<4xf32>, memref<4xf32>) -> (memref<4xf32>, memref<4xf32>)
// CHECK-NEXT:    exec.isolated_group<"npu">() {
// CHECK-NEXT:      exec.yield(){{$}}
// CHECK-NEXT:    } : () -> ()
// CHECK-NEXT:    exec.return %[[G]]#1 : memref<4xf32>
exec.function @main(%x: memref<4xf32> {e.in}) outs = (%y: memref<4xf32>) -> memref<4xf32> {
  %g:2 = exec.isolated_group<"cpu">(%x, %y) attributes {e.g} {
  ^bb0(%a: memref<4xf32>, %b: memref<4xf32>):
    exec.yield(%a, %b) : memref<4xf32>, memref<4xf32>
  } : (memref<4xf32>, memref<4xf32>) -> (memref<4xf32>, memref<4xf32>)
  exec.isolated_group<"npu">() {
    exec.yield()
  } : () -> ()
  exec.return %g#1 : memref<4xf32>
}

// CHECK-LABEL: exec.function @empty_return() {
// CHECK-NEXT:    exec.return{{$}}
exec.function @empty_return() {
  exec.return
}
