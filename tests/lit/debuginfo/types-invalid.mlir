// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+1 {{unknown  type `basc` in dialect `debuginfo`}}
module attributes {t.a = !debuginfo.basc<name = "f", sizeInBits = 32>} {}

// -----

// expected-error @+2 {{invalid debug info debug info tag name: DW_TAG_bogus}}
// expected-error @+1 {{failed to parse DI_DerivedType parameter 'dwTag' which is to be a `unsigned`}}
module attributes {t.a = !debuginfo.derived<dwTag = DW_TAG_bogus, name = "p", sizeInBits = 1, alignInBits = 1, offsetInBits = 0, baseType = !debuginfo.unresolved<f32>>} {}

// -----

// Tags are keywords, never numbers or strings.
// expected-error @+2 {{expected valid keyword}}
// expected-error @+1 {{failed to parse DI_BasicType parameter 'dwTag' which is to be a `unsigned`}}
module attributes {t.a = !debuginfo.basic<dwTag = 36, name = "f", sizeInBits = 32>} {}

// -----

// expected-error @+2 {{expected valid keyword}}
// expected-error @+1 {{failed to parse DI_BasicType parameter 'dwTag' which is to be a `unsigned`}}
module attributes {t.a = !debuginfo.basic<dwTag = "DW_TAG_base_type", name = "f", sizeInBits = 32>} {}

// -----

// expected-error @+2 {{expected valid keyword}}
// expected-error @+1 {{failed to parse DI_BasicType parameter 'dwEncoding' which is to be a `unsigned`}}
module attributes {t.a = !debuginfo.basic<dwEncoding = 4, name = "f", sizeInBits = 32>} {}

// -----

// expected-error @+2 {{invalid debug info debug info encoding name: DW_ATE_bogus}}
// expected-error @+1 {{failed to parse DI_BasicType parameter 'dwEncoding' which is to be a `unsigned`}}
module attributes {t.a = !debuginfo.basic<dwEncoding = DW_ATE_bogus, name = "f", sizeInBits = 32>} {}

// -----

// A number that has a name is only written by that name.
// expected-error @+2 {{invalid debug info debug info tag name: DW_TAG_unknown_24}}
// expected-error @+1 {{failed to parse DI_BasicType parameter 'dwTag' which is to be a `unsigned`}}
module attributes {t.a = !debuginfo.basic<dwTag = DW_TAG_unknown_24, name = "f", sizeInBits = 32>} {}

// -----

// expected-error @+2 {{invalid debug info debug info encoding name: DW_ATE_unknown_0}}
// expected-error @+1 {{failed to parse DI_BasicType parameter 'dwEncoding' which is to be a `unsigned`}}
module attributes {t.a = !debuginfo.basic<dwEncoding = DW_ATE_unknown_0, name = "f", sizeInBits = 32>} {}

// -----

// expected-error @+2 {{invalid debug info debug info tag name: DW_TAG_unknown_100000000}}
// expected-error @+1 {{failed to parse DI_BasicType parameter 'dwTag' which is to be a `unsigned`}}
module attributes {t.a = !debuginfo.basic<dwTag = DW_TAG_unknown_100000000, name = "f", sizeInBits = 32>} {}

// -----

// A builtin type is no debug-info type.
// expected-error @+2 {{invalid kind of type specified}}
// expected-error @+1 {{failed to parse DI_DerivedType parameter 'baseType' which is to be a `DIType`}}
module attributes {t.a = !debuginfo.derived<name = "p", sizeInBits = 1, alignInBits = 1, offsetInBits = 0, baseType = f32>} {}

// -----

// expected-error @+2 {{invalid kind of type specified}}
// expected-error @+1 {{failed to parse DI_CompositeType parameter 'baseType' which is to be a `DIType`}}
module attributes {t.a = !debuginfo.composite<name = "t", scope = @f, line = loc("a":1:1), sizeInBits = 1, alignInBits = 2, baseType = tensor<2xf32>, elements = >} {}

// -----

// Only the first missing parameter in declaration order is reported.
// expected-error @+1 {{struct is missing required parameter: offsetInBits}}
module attributes {t.a = !debuginfo.derived<name = "p", sizeInBits = 1, alignInBits = 1>} {}

// -----

// expected-error @+1 {{struct is missing required parameter: elements}}
module attributes {t.a = !debuginfo.composite<name = "t", scope = @f, line = loc("a":1:1), sizeInBits = 1, alignInBits = 2>} {}

// -----

// expected-error @+2 {{expected valid keyword}}
// expected-error @+1 {{expected a parameter name in struct}}
module attributes {t.a = !debuginfo.basic<>} {}

// -----

// expected-error @+1 {{duplicate or unknown struct parameter name: name}}
module attributes {t.a = !debuginfo.basic<name = "a", name = "b", sizeInBits = 1>} {}

// -----

// expected-error @+1 {{duplicate or unknown struct parameter name: offsetInBits}}
module attributes {t.a = !debuginfo.basic<name = "a", offsetInBits = 1, sizeInBits = 1>} {}

// -----

// An entry after `elements` is read as one more element.
// expected-error @+2 {{expected attribute value}}
// expected-error @+1 {{failed to parse DI_CompositeType parameter 'elements' which is to be a `::llvm::ArrayRef<Attribute>`}}
module attributes {t.a = !debuginfo.composite<name = "t", scope = @f, line = loc("a":1:1), sizeInBits = 1, alignInBits = 2, elements = #debuginfo.bounds<>, flags = Public>} {}

// -----

// An empty `elements` can only end the list.
// expected-error @+2 {{expected attribute value}}
// expected-error @+1 {{failed to parse DI_CompositeType parameter 'elements' which is to be a `::llvm::ArrayRef<Attribute>`}}
module attributes {t.a = !debuginfo.composite<name = "t", scope = @f, line = loc("a":1:1), sizeInBits = 1, alignInBits = 2, elements = , flags = Public>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DI_CompositeType parameter 'scope' which is to be a `SymbolRefAttr`}}
module attributes {t.a = !debuginfo.composite<name = "t", scope = "f", line = loc("a":1:1), sizeInBits = 1, alignInBits = 2, elements = >} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse DI_CompositeType parameter 'line' which is to be a `mlir::FileLineColRange`}}
module attributes {t.a = !debuginfo.composite<name = "t", scope = @f, line = @g, sizeInBits = 1, alignInBits = 2, elements = >} {}

// -----

// expected-error @+2 {{expected a non-negative integer value}}
// expected-error @+1 {{failed to parse DI_BasicType parameter 'sizeInBits' which is to be a `uint64_t`}}
module attributes {t.a = !debuginfo.basic<name = "f", sizeInBits = -32>} {}

// -----

// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse DI_DerivedType parameter 'offsetInBits' which is to be a `uint64_t`}}
module attributes {t.a = !debuginfo.derived<name = "p", sizeInBits = 1, alignInBits = 1, offsetInBits = 18446744073709551616, baseType = !debuginfo.unresolved<f32>>} {}

// -----

// expected-error @+2 {{expected string}}
// expected-error @+1 {{failed to parse DI_BasicType parameter 'name' which is to be a `::llvm::StringRef`}}
module attributes {t.a = !debuginfo.basic<name = f, sizeInBits = 32>} {}

// -----

// expected-error @+2 {{expected non-function type}}
// expected-error @+1 {{failed to parse DI_UnresolvedType parameter 'wrapped' which is to be a `Type`}}
module attributes {t.a = !debuginfo.unresolved<foo>} {}
