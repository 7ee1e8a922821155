// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// Attributes and types of the parameter dialect print back as they were
// written, through text and through bytecode.

// CHECK-LABEL: module attributes
module attributes {
  // CHECK-SAME: test.bind = #param.bind<@f, [i32, @g, 4 : i32, [1, 2] : index, @h<f16>]> : !param.symbol
  test.bind = #param.bind<@f, [i32, @g, 4 : i32, [1, 2] : index, @h<f16>]> : !param.symbol,
  // A constant ref is unwrapped, and its type replaces the given one.
  // CHECK-SAME: test.bind_constant_ref = #param.bind<@f, [f32]> : !param.symbol
  test.bind_constant_ref = #param.bind<#param.constant<@f>, [f32]> : i32,
  // CHECK-SAME: test.bind_empty_symbol = #param.constant<@f> : !param.symbol
  test.bind_empty_symbol = #param.bind<@f, []> : !param.symbol,
  // An empty binding list gives the ref itself, or a constant of it.
  // CHECK-SAME: test.bind_empty_typed = #param.ref<T> : !param.type
  test.bind_empty_typed = #param.bind<#param.ref<T> : !param.type, []> : !param.symbol,
  // A non-symbol ref prints in full inside angle brackets when bound.
  // CHECK-SAME: test.bind_nested = #param.bind<@f, [<#param.bind<#param.ref<F> : !param.symbol, [i8]> : !param.symbol>]> : !param.symbol
  test.bind_nested = #param.bind<@f, [#param.bind<#param.ref<F> : !param.symbol, [i8]> : !param.symbol]> : !param.symbol,
  // CHECK-SAME: test.const_symbol = #param.constant<@f> : !param.symbol
  test.const_symbol = #param.constant<@f>,
  // CHECK-SAME: test.const_type = #param.constant<f32> : !param.type
  test.const_type = #param.constant<f32>,
  // CHECK-SAME: test.const_untyped = #param.constant<[1, 2]> : index
  test.const_untyped = #param.constant<[1, 2]> : index,
  // A typed value keeps its own type whatever trailing type is written.
  // CHECK-SAME: test.const_value = #param.constant<4 : i32> : i32
  test.const_value = #param.constant<4 : i32> : i64,
  // A name that is not a keyword is quoted and reads back as the same name.
  // CHECK-SAME: test.decl_quoted = #param.decl<"not a keyword": i32> : i32
  test.decl_quoted = #param.decl<"not a keyword" : i32>,
  // A declaration with a default value takes the value's type.
  // CHECK-SAME: test.decl_value = #param.decl<K: !param.type = #param.constant<i8>> : !param.type
  test.decl_value = #param.decl<K : !param.type = #param.constant<i8>>,
  // CHECK-SAME: test.decls = #param.decl.array<[<T: !param.type>, <N: index = 4>]>
  test.decls = #param.decl.array<[#param.decl<T : !param.type>, <N : index = 4>]>,
  // CHECK-SAME: test.empty_decls = #param.decl.array<[]>
  test.empty_decls = #param.decl.array<[]>,
  // CHECK-SAME: test.ref = #param.ref<T> : !param.type
  test.ref = #param.ref<T> : !param.type,
  // A param_ref around a constant of a type is that type.
  // CHECK-SAME: test.type_collapsed = f32
  test.type_collapsed = !param.param_ref<#param.constant<f32>>,
  // CHECK-SAME: test.type_ref = !param.param_ref<#param.ref<T> : !param.type>
  test.type_ref = !param.param_ref<#param.ref<T> : !param.type>,
  // CHECK-SAME: test.types = [!param.type, !param.symbol]
  test.types = [!param.type, !param.symbol]
} {
}
