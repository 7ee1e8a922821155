// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+1 {{unknown attribute `foo` in dialect `param`}}
module attributes {test.a = #param.foo<1>} {}

// -----

// expected-error @+1 {{unknown  type `foo` in dialect `param`}}
module attributes {test.a = !param.foo} {}

// -----

// expected-error @+1 {{expected valid keyword or string}}
module attributes {test.a = #param.decl<4 : i32>} {}

// -----

// expected-error @+1 {{expected valid keyword or string}}
module attributes {test.a = #param.ref<[]> : i32} {}

// -----

// A default value must be typed.
// expected-error @+1 {{invalid kind of attribute specified}}
module attributes {test.a = #param.decl<N : i32 = [1]>} {}

// -----

// An element of a declaration array must be a declaration.
// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse ParamDeclArrayAttr parameter 'value' which is to be a `::llvm::ArrayRef<::mlir::param::ParamDeclAttr>`}}
module attributes {test.a = #param.decl.array<[#param.ref<T> : i32]>} {}

// -----

// expected-error @+1 {{expected a parameter expression of type `type`}}
module attributes {test.a = !param.param_ref<#param.ref<N> : index>} {}

// -----

// expected-error @+1 {{invalid kind of attribute specified}}
module attributes {test.a = !param.param_ref<[1]>} {}

// -----

// A ref needs its type, from a trailing type or after the body.
// expected-error @+1 {{expected ':'}}
module attributes {test.a = [#param.ref<T>]} {}

// -----

// An untyped bound value needs its type.
// expected-error @+1 {{expected ':'}}
module attributes {test.a = #param.bind<@f, [[1, 2]]> : !param.symbol} {}
