// RUN: tarsel-opt %s -mlir-print-local-scope | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt -mlir-print-local-scope | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt -mlir-print-local-scope | FileCheck %s

// Debug-info types print their entries in declaration order, tags and
// encodings by their DWARF keywords, and leave out defaults.

// CHECK-LABEL: func.func private @basic
// CHECK-SAME: !debuginfo.basic<name = "f", sizeInBits = 32>
// CHECK-SAME: !debuginfo.basic<dwTag = DW_TAG_base_type, dwEncoding = DW_ATE_float, name = "f", sizeInBits = 32>
// CHECK-SAME: !debuginfo.basic<dwEncoding = DW_ATE_signed, name = "i", sizeInBits = 18446744073709551615>
// CHECK-SAME: !debuginfo.basic<name = "f", sizeInBits = 32>
func.func private @basic(
  !debuginfo.basic<name = "f", sizeInBits = 32>,
  !debuginfo.basic<sizeInBits = 32, name = "f", dwEncoding = DW_ATE_float, dwTag = DW_TAG_base_type>,
  !debuginfo.basic<dwEncoding = DW_ATE_signed, name = "i", sizeInBits = 18446744073709551615>,
  // DW_TAG_null is no tag.
  !debuginfo.basic<dwTag = DW_TAG_null, name = "f", sizeInBits = 32>)

// CHECK-LABEL: func.func private @derived
// CHECK-SAME: !debuginfo.derived<dwTag = DW_TAG_pointer_type, name = "p", sizeInBits = 64, alignInBits = 64, offsetInBits = 0, baseType = !debuginfo.basic<name = "f", sizeInBits = 32>>
// CHECK-SAME: !debuginfo.derived<name = "t", sizeInBits = 0, alignInBits = 0, offsetInBits = 8, baseType = !debuginfo.unresolved<tensor<2xf32>>>
func.func private @derived(
  !debuginfo.derived<baseType = !debuginfo.basic<name = "f", sizeInBits = 32>, offsetInBits = 0, alignInBits = 64, sizeInBits = 64, name = "p", dwTag = DW_TAG_pointer_type>,
  !debuginfo.derived<name = "t", sizeInBits = 0, alignInBits = 0, offsetInBits = 8, baseType = !debuginfo.unresolved<tensor<2xf32>>>)

// The tensor tag is the dialect's own; `elements` comes last, without
// brackets, and may be empty.
// CHECK-LABEL: func.func private @composite
// CHECK-SAME: !debuginfo.composite<dwTag = DW_TAG_ORVEL_tensor_type, name = "t", scope = @f, line = loc("a.py":3:4), sizeInBits = 64, alignInBits = 32, baseType = !debuginfo.basic<name = "f", sizeInBits = 32>, elements = #debuginfo.bounds<count = 2>, #debuginfo.bounds<upper = -1>>
// CHECK-SAME: !debuginfo.composite<dwTag = DW_TAG_structure_type, name = "s", scope = @f::@g, line = loc("a.py":1:1 to 2:1), sizeInBits = 8, alignInBits = 8, flags = Public, elements = "x">
// CHECK-SAME: !debuginfo.composite<name = "s", scope = @f, line = loc("a.py":1:1), sizeInBits = 8, alignInBits = 8, flags = "FwdDecl|Vector", elements = >
func.func private @composite(
  !debuginfo.composite<dwTag = DW_TAG_ORVEL_tensor_type, name = "t", scope = @f, line = loc("a.py":3:4), sizeInBits = 64, alignInBits = 32, baseType = !debuginfo.basic<name = "f", sizeInBits = 32>, flags = Zero, elements = #debuginfo.bounds<count = 2>, #debuginfo.bounds<upper = -1>>,
  !debuginfo.composite<flags = "Private | Protected", dwTag = DW_TAG_structure_type, name = "s", scope = @f::@g, line = loc("a.py":1:1 to 2:1), sizeInBits = 8, alignInBits = 8, elements = "x">,
  !debuginfo.composite<name = "s", scope = @f, line = loc("a.py":1:1), sizeInBits = 8, alignInBits = 8, flags = "Vector|FwdDecl", elements = >)

// Numbers without a DWARF name print as their hexadecimal digits behind
// `DW_TAG_unknown_` and `DW_ATE_unknown_`, and read back.
// CHECK-LABEL: func.func private @unnamed_numbers
// CHECK-SAME: !debuginfo.basic<dwTag = DW_TAG_unknown_c001, dwEncoding = DW_ATE_unknown_ff, name = "u", sizeInBits = 8>
func.func private @unnamed_numbers(
  !debuginfo.basic<dwTag = DW_TAG_unknown_C001, dwEncoding = DW_ATE_unknown_ff, name = "u", sizeInBits = 8>)

// CHECK-LABEL: func.func private @unresolved
// CHECK-SAME: !debuginfo.unresolved<tensor<2xf32>>
// CHECK-SAME: !debuginfo.unresolved<!debuginfo.unresolved<i8>>
// CHECK-SAME: !debuginfo.unresolved<(i32) -> f32>
func.func private @unresolved(
  !debuginfo.unresolved<tensor<2xf32>>,
  !debuginfo.unresolved<!debuginfo.unresolved<i8>>,
  !debuginfo.unresolved<(i32) -> f32>)
