// RUN: tarsel-opt %s -split-input-file -verify-diagnostics | FileCheck %s

!ptr = !udml.ptr
!a2 = !udml.array<2 : index, #param.constant<index> : !param.type>

// CHECK-LABEL: udml.func @rank_two
udml.func @rank_two() {
  // CHECK: to_memref(buffer <@b : !udml.ptr>, aligned <@ab : !udml.ptr>, dims <@d : !udml.array<2 : index, #param.constant<index> : !param.type>>, strides <@s : !udml.array<2 : index, #param.constant<index> : !param.type>>) : memref<?x?xf32> attributes {test.x}
  %0 = udml.to_memref(buffer <@b : !ptr>, aligned <@ab : !ptr>, dims <@d : !a2>, strides <@s : !a2>) : memref<?x?xf32> attributes {test.x}
  udml.return
}

// -----

// A size given by a parameter expression fits any rank.
// CHECK-LABEL: udml.func @parametric_size
!ptr = !udml.ptr
!an = !udml.array<#param.ref<N> : index, #param.constant<index> : !param.type>
udml.func @parametric_size() {
  // CHECK: to_memref
  %0 = udml.to_memref(buffer <@b : !ptr>, aligned <@ab : !ptr>, dims <@d : !an>, strides <@s : !an>) : memref<?xf32>
  udml.return
}

// -----

!ptr = !udml.ptr
!a2 = !udml.array<2 : index, #param.constant<index> : !param.type>
udml.func @rank_one() {
  // expected-error @+1 {{'udml.to_memref' op dims array rank does not match output rank}}
  %0 = udml.to_memref(buffer <@b : !ptr>, aligned <@ab : !ptr>, dims <@d : !a2>, strides <@s : !a2>) : memref<?xf32>
  udml.return
}

// -----

!ptr = !udml.ptr
!a2 = !udml.array<2 : index, #param.constant<index> : !param.type>
!a3 = !udml.array<3 : index, #param.constant<index> : !param.type>
udml.func @different_arrays() {
  // expected-error @+1 {{'udml.to_memref' op dims type does not match strides type}}
  %0 = udml.to_memref(buffer <@b : !ptr>, aligned <@ab : !ptr>, dims <@d : !a2>, strides <@s : !a3>) : memref<?xf32>
  udml.return
}

// -----

!ptr = !udml.ptr
!a2 = !udml.array<2 : index, #param.constant<index> : !param.type>
udml.func @dims_pointer() {
  // expected-error @+1 {{'udml.to_memref' op attribute 'dims' failed to satisfy constraint: reference to a symbol with associated type typed symbol reference with type array with element type index}}
  %0 = "udml.to_memref"() <{buffer = #udml.typed_symbol_ref<@b : !ptr>, aligned_buffer = #udml.typed_symbol_ref<@ab : !ptr>, dims = #udml.typed_symbol_ref<@d : !ptr>, strides = #udml.typed_symbol_ref<@s : !a2>}> : () -> memref<?x?xf32>
  udml.return
}

// -----

// Any parameter expression counts as an element type still to be bound,
// even a constant of another type.
// CHECK-LABEL: udml.func @element_parameter
!ptr = !udml.ptr
!af = !udml.array<2 : index, #param.constant<f32> : !param.type>
udml.func @element_parameter() {
  // CHECK: to_memref
  %0 = udml.to_memref(buffer <@b : !ptr>, aligned <@ab : !ptr>, dims <@d : !af>, strides <@s : !af>) : memref<?x?xf32>
  udml.return
}

// -----

!a2 = !udml.array<2 : index, #param.constant<index> : !param.type>
udml.func @buffer_not_pointer() {
  // expected-error @+1 {{'udml.to_memref' op attribute 'buffer' failed to satisfy constraint: reference to a symbol with associated type typed symbol reference with type pointer-like object}}
  %0 = "udml.to_memref"() <{buffer = #udml.typed_symbol_ref<@b : !a2>, aligned_buffer = #udml.typed_symbol_ref<@ab : !a2>, dims = #udml.typed_symbol_ref<@d : !a2>, strides = #udml.typed_symbol_ref<@s : !a2>}> : () -> memref<?x?xf32>
  udml.return
}

// -----

!ptr = !udml.ptr
!a2 = !udml.array<2 : index, #param.constant<index> : !param.type>
udml.func @not_a_memref() {
  // expected-error @+1 {{'udml.to_memref' op result #0 must be memref of any type values, but got 'tensor<2xf32>'}}
  %0 = "udml.to_memref"() <{buffer = #udml.typed_symbol_ref<@b : !ptr>, aligned_buffer = #udml.typed_symbol_ref<@ab : !ptr>, dims = #udml.typed_symbol_ref<@d : !a2>, strides = #udml.typed_symbol_ref<@s : !a2>}> : () -> tensor<2xf32>
  udml.return
}

// -----

!a2 = !udml.array<2 : index, #param.constant<index> : !param.type>
udml.func @missing_buffers() {
  // Only the first missing reference in name order is reported.
  // expected-error @+1 {{'udml.to_memref' op requires attribute 'aligned_buffer'}}
  %0 = "udml.to_memref"() <{dims = #udml.typed_symbol_ref<@d : !a2>, strides = #udml.typed_symbol_ref<@s : !a2>}> : () -> memref<?x?xf32>
  udml.return
}

// -----

!ptr = !udml.ptr
!a2 = !udml.array<2 : index, #param.constant<index> : !param.type>
// expected-error @+1 {{failed to parse the body region}}
udml.func @wrong_kind() {
  // expected-error @+1 {{invalid kind of attribute specified}}
  %0 = udml.to_memref(buffer #param.ref<x> : i32, aligned <@ab : !ptr>, dims <@d : !a2>, strides <@s : !a2>) : memref<?x?xf32>
  udml.return
}
