// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: module attributes
module attributes {
  // CHECK-SAME: test.array = !udml.array<2 : index, #param.constant<index> : !param.type>
  test.array = !udml.array<2 : index, #param.constant<index> : !param.type>,
  // CHECK-SAME: test.array_space = !udml.array<#param.ref<N> : index, #param.ref<T> : !param.type[1 : i32]>
  test.array_space = !udml<array<#param.ref<N> : index, #param.ref<T> : !param.type[1 : i32]>>,
  // CHECK-SAME: test.intents = [#udml.intent<out>, #udml.intent<inout>, #udml.intent<return>, #udml.intent<in>, #udml.intent<param>, #udml.intent<metadata>]
  test.intents = [#udml.intent<out>, #udml.intent<"inout">, #udml.intent<return>, #udml.intent<in>, #udml.intent<param>, #udml.intent<metadata>],
  // Phases print in bit order whatever order they were written in.
  // CHECK-SAME: test.lifecycle_all = #udml.lifecycle<init,reshape,prepare,encode>
  test.lifecycle_all = #udml.lifecycle<encode, "prepare, reshape", init>,
  // CHECK-SAME: test.lifecycle_encode = #udml.lifecycle<encode>
  test.lifecycle_encode = #udml.lifecycle<encode>,
  // CHECK-SAME: test.lifecycle_init = #udml.lifecycle<init>
  test.lifecycle_init = #udml.lifecycle<init>,
  // CHECK-SAME: test.lifecycle_stateless = #udml.lifecycle<stateless>
  test.lifecycle_stateless = #udml.lifecycle<stateless>,
  // CHECK-SAME: test.ptr = !udml.ptr,
  test.ptr = !udml.ptr,
  // CHECK-SAME: test.ptr_element = !udml.ptr<#param.constant<f32> : !param.type>,
  test.ptr_element = !udml.ptr<#param.constant<f32> : !param.type>,
  // CHECK-SAME: test.ptr_element_space = !udml<ptr<#param.constant<f32> : !param.type>[1 : i32]>
  test.ptr_element_space = !udml<ptr<#param.constant<f32> : !param.type>[1 : i32]>,
  // A pointer with only a memory space prints only the bracketed space.
  // CHECK-SAME: test.ptr_space = !udml<ptr[3 : i64]>
  test.ptr_space = !udml<ptr[3]>,
  // CHECK-SAME: test.typed_symbol = #udml.typed_symbol_ref<@a::@b : !udml.ptr> : !udml.ptr
  test.typed_symbol = #udml.typed_symbol_ref<@a::@b : !udml.ptr>
} {
}
