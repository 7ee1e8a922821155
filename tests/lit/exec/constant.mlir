// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-op-generic | tarsel-opt | FileCheck %s

// Without an alignment no dictionary is printed; with one it holds only the
// alignment.
// CHECK: exec.const @plain 3 : i32{{$}}
exec.const @plain 3 : i32
// CHECK: exec.const @aligned dense<[1, 2]> : memref<2xi8> {alignment = 64 : i64}{{$}}
exec.const @aligned dense<[1, 2]> : memref<2xi8> {alignment = 64 : i64}
// CHECK: exec.const @hidden 1.500000e+00 : f32 {sym_visibility = "private"}{{$}}
exec.const @hidden 1.5 : f32 {sym_visibility = "private"}

// Two buffers may name one constant.
// CHECK-LABEL: exec.function @undefined_values
// CHECK-NEXT:    exec.alloc_const @aligned : memref<2xi8>
// CHECK-NEXT:    exec.alloc_const @aligned : memref<2xi8>
// CHECK-NEXT:    exec.undef : memref<4xf32>
// CHECK-NEXT:    exec.undef {e.tag} : !exec.type<f32>
exec.function @undefined_values() {
  %0 = exec.alloc_const @aligned : memref<2xi8>
  %1 = exec.alloc_const @aligned : memref<2xi8>
  %2 = exec.undef : memref<4xf32>
  %3 = exec.undef {e.tag} : !exec.type<f32>
  exec.return
}
