// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK: udml.import [MLIR] @imp{{$}}
udml.import [MLIR] @imp
// The kind may be written as a string; it prints as the keyword.
// CHECK: udml.import [ClangModule] @clib from "libc"
udml.import ["ClangModule"] @clib from "libc"
// CHECK: udml.import [MLIR] @withname from "m" {test.x}
udml.import [MLIR] @withname from "m" {test.x}

// CHECK: udml.namespace @ns<T: !param.type> {
udml.namespace @ns<T: !param.type> {
  // Ops of the dialect inside a body print without the prefix.
  // CHECK-NEXT: func @g<N: index = 4, "odd name": i32>(%{{.*}}: i32) -> i32 {
  udml.func @g<N: index = 4, "odd name": i32>(%a: i32) -> i32 {
    // CHECK-NEXT: return %{{.*}} : i32
    udml.return %a : i32
  }
  // CHECK: class @C attributes {extern_c} {
  class @C attributes {extern_c} {
    // CHECK-NEXT: member @x : i32 = 3 : i32 {offset_in_bits = 0 : ui64}
    member @x : i32 = 3 : i32 {offset_in_bits = 0 : ui64}
    // CHECK-NEXT: member @y : !udml.ptr{{$}}
    member @y : !udml.ptr
  }
}

// An empty parameter list prints nothing; an empty body gets a block.
// CHECK: udml.class @D {
// CHECK-NEXT: }
udml.class @D<> {
}
// CHECK: udml.namespace @E attributes {extern_c, sym_visibility = "private"} {
udml.namespace @E attributes {extern_c, sym_visibility = "private"} {
}

// CHECK: udml.func extern_c  noinline @f() -> f32 {{$}}
udml.func extern_c noinline @f() -> f32
// CHECK: udml.func extern_c  @f2(){{ $}}
udml.func extern_c @f2()
// CHECK: udml.func noinline @f3(i32, f32 {test.a}) -> (i32 {test.b}) {{$}}
udml.func noinline @f3(i32, f32 {test.a}) -> (i32 {test.b})
// CHECK: udml.func @h(i32) -> i32 {{$}}
udml.func @h(i32) -> i32

// CHECK-LABEL: udml.func @k(
// CHECK-SAME: %[[A:.*]]: i32 {udml.intent = #udml.intent<inout>}, %[[B:.*]]: i32) -> (i32 {test.x}) attributes {test.y} {
udml.func @k(%a: i32 {udml.intent = #udml.intent<inout>}, %b: i32) -> (i32 {test.x}) attributes {test.y} {
  // CHECK-NEXT: %[[R0:.*]] = call @h(%[[A]])  : (i32) -> i32
  %0 = udml.call @h(%a) : (i32) -> i32
  // CHECK-NEXT: call @k(%[[A]], %[[B]])  {lifecycle_phases = #udml.lifecycle<init,prepare>} : (i32 {test.p}, i32) -> (i32 {test.q})
  %1 = udml.call @k(%a, %b) {lifecycle_phases = #udml.lifecycle<init,prepare>} : (i32 {test.p}, i32) -> (i32 {test.q})
  // A stateless call prints no lifecycle.
  // CHECK-NEXT: call @k(%[[A]], %[[B]])  : (i32, i32) -> i32
  %2 = udml.call @k(%a, %b) {lifecycle_phases = #udml.lifecycle<stateless>} : (i32, i32) -> i32
  // CHECK-NEXT: call @ns::@g<i32, 4 : index, 7 : i32>(%[[A]])  : (i32) -> i32
  %3 = udml.call @ns::@g<i32, 4 : index, 7 : i32>(%a) : (i32) -> i32
  // An empty binding list is a plain symbol.
  // CHECK-NEXT: call @h(%[[A]])  : (i32) -> i32
  %4 = udml.call @h<>(%a) : (i32) -> i32
  // CHECK-NEXT: call @imp::@anything(%[[A]], %[[B]])  : (i32, i32) -> f32
  %5 = udml.call @imp::@anything(%a, %b) : (i32, i32) -> (f32)
  // CHECK-NEXT: call @f()  : () -> f32
  udml.call @f() : () -> (f32)
  // CHECK-NEXT: call @f2()  : () -> ()
  udml.call @f2() : () -> ()
  // CHECK-NEXT: placeholder "tarsel.add"(%[[A]], %[[B]]) {keep_placeholder} : (i32, i32) -> i32
  %6 = udml.placeholder "tarsel.add"(%a, %b) {keep_placeholder} : (i32, i32) -> i32
  // CHECK-NEXT: placeholder "tarsel.add"() : () -> ()
  udml.placeholder "tarsel.add"() : () -> ()
  // CHECK-NEXT: to_memref(buffer <@b : !udml.ptr>, aligned <@ab : !udml.ptr>, dims <@d : !udml.array<2 : index, #param.constant<index> : !param.type>>, strides <@s : !udml.array<2 : index, #param.constant<index> : !param.type>>) : memref<?x?xf32>
  %7 = udml.to_memref(buffer <@b : !udml.ptr>, aligned #udml.typed_symbol_ref<@ab : !udml.ptr>, dims <@d : !udml.array<2 : index, #param.constant<index> : !param.type>>, strides <@s : !udml.array<2 : index, #param.constant<index> : !param.type>>) : memref<?x?xf32>
  // A constant callee that is no symbol prints whole.
  // CHECK-NEXT: call #param.constant<["name"]> : !param.symbol()  : () -> ()
  "udml.call"() <{callee = #param.constant<["name"]> : !param.symbol}> : () -> ()
  // CHECK-NEXT: return %[[R0]] : i32
  udml.return %0 : i32
}
