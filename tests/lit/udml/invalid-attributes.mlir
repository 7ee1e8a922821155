// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+1 {{prepare or/and reshape mode requires init mode}}
module attributes {test.a = #udml.lifecycle<reshape>} {}

// -----

// expected-error @+1 {{prepare or/and reshape mode requires init mode}}
module attributes {test.a = #udml.lifecycle<prepare, encode>} {}

// -----

// expected-error @+2 {{expected mlir::udml::LifecyclePhase to be one of: stateless, init, reshape, prepare, encode}}
// expected-error @+1 {{failed to parse UDML_LifecyclePhaseAttr parameter 'value' which is to be a `mlir::udml::LifecyclePhase`}}
module attributes {test.a = #udml.lifecycle<init, sometimes>} {}

// -----

// expected-error @+2 {{expected mlir::udml::Intent to be one of: out, inout, return, in, param, metadata}}
// expected-error @+1 {{failed to parse UDML_IntentAttr parameter 'value' which is to be a `mlir::udml::Intent`}}
module attributes {test.a = #udml.intent<sideways>} {}

// -----

// expected-error @+1 {{failed to parse UDML_IntentAttr parameter 'value' which is to be a `mlir::udml::Intent`}}
module attributes {test.a = #udml.intent<4>} {}

// -----

// expected-error @+1 {{unknown attribute `nothing` in dialect `udml`}}
module attributes {test.a = #udml.nothing<1>} {}

// -----

// expected-error @+1 {{unknown  type `nothing` in dialect `udml`}}
module attributes {test.a = !udml.nothing} {}

// -----

// expected-error @+1 {{expected an element type expression of type `type`, got 'i32'}}
module attributes {test.a = !udml.array<2 : index, 4 : i32>} {}

// -----

// The element type is checked before the size.
// expected-error @+1 {{expected an element type expression of type `type`, got 'i32'}}
module attributes {test.a = !udml.array<2 : i32, 4 : i32>} {}

// -----

// expected-error @+1 {{expected a size expression of any index type, got 'i64'}}
module attributes {test.a = !udml.array<2, #param.constant<index> : !param.type>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse UDML_ArrayType parameter 'size' which is to be a `::mlir::TypedAttr`}}
module attributes {test.a = !udml.array<[2], #param.constant<index> : !param.type>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse UDML_PointerType parameter 'elementType' which is to be a `::mlir::TypedAttr`}}
module attributes {test.a = !udml.ptr<[1]>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse UDML_TypedSymbolRefAttr parameter 'symbol' which is to be a `::mlir::SymbolRefAttr`}}
module attributes {test.a = #udml.typed_symbol_ref<1 : i32 : i32>} {}
