// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// A typed resource names a blob of the builtin dialect's resource section,
// which is printed with the module.

// CHECK: t.typed = #tarsel.typed_resource<blob1> : tensor<2xi8>
// CHECK-SAME: t.untyped = #tarsel.typed_resource<blob1>}
module attributes {t.typed = #tarsel.typed_resource<blob1> : tensor<2xi8>,
                   t.untyped = #tarsel.typed_resource<blob1>} {}

// CHECK: dialect_resources: {
// CHECK-NEXT: builtin: {
// CHECK-NEXT: blob1: "0x080000000102"
{-#
  dialect_resources: {
    builtin: {
      blob1: "0x080000000102"
    }
  }
#-}
