// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-op-generic | tarsel-opt | FileCheck %s

// Slot indices and slot types are not checked against the context type.
// CHECK-LABEL: exec.function @slots
// CHECK-NEXT:    %[[E:.*]] = exec.context_extract %arg0[7] : !exec.context<"k"> -> i64{{$}}
// CHECK-NEXT:    exec.context_extract %arg0[-1] : !exec.context<"k"> -> !exec.type<f32> {e.tag}{{$}}
// CHECK-NEXT:    exec.context_insert %arg0[2] = %[[E]] : !exec.context<"k">, i64 -> !exec.context<"other">{{$}}
exec.function @slots(%ctx: !exec.context<"k">) {
  %0 = exec.context_extract %ctx[7] : !exec.context<"k"> -> i64
  %1 = exec.context_extract %ctx[-1] : !exec.context<"k"> -> !exec.type<f32> {e.tag}
  %2 = exec.context_insert %ctx[2] = %0 : !exec.context<"k">, i64 -> !exec.context<"other">
  exec.return
}

// CHECK-LABEL: exec.function @scalars
// CHECK-NEXT:    exec.scalar 3 : i32{{$}}
// CHECK-NEXT:    exec.scalar 1.500000e+00 : f32 {e.tag}{{$}}
// CHECK-NEXT:    exec.scalar true{{$}}
// CHECK-NEXT:    exec.scalar 1 : index{{$}}
// CHECK-NEXT:    exec.scalar -7 : i64{{$}}
// CHECK-NEXT:    exec.scalar 2.000000e+00 : f16{{$}}
exec.function @scalars() {
  %0 = exec.scalar 3 : i32
  %1 = exec.scalar 1.5 : f32 {e.tag}
  %2 = exec.scalar true
  %3 = exec.scalar 1 : index
  %4 = exec.scalar -7 : i64
  %5 = exec.scalar 2.0 : f16
  exec.return
}

// The declared meta type may wrap another type than the operand's.
// CHECK-LABEL: exec.function @types
// CHECK-NEXT:    exec.get_type(%arg0) : (memref<?x4xf32>) -> !exec.type<memref<?x4xf32>>
// CHECK-NEXT:    exec.get_type(%arg1) : (i64) -> !exec.type<f32>
// CHECK-NEXT:    exec.is_defined(%arg0) : memref<?x4xf32>
// CHECK-NEXT:    exec.is_defined(%arg2) {e.tag} : !exec.compute_stream
// CHECK-NEXT:    exec.is_defined(%arg3) : !exec.context<"k">
// CHECK-NEXT:    exec.is_defined(%arg4) : !tarsel.symbol_ref<@graph>
// CHECK-NEXT:    exec.is_defined(%arg5) : !tarsel.image<<k32BGRA> x 4 x 8>
exec.function @types(%m: memref<?x4xf32>, %i: i64, %s: !exec.compute_stream, %c: !exec.context<"k">, %r: !tarsel.symbol_ref<@graph>, %im: !tarsel.image<<k32BGRA> x 4 x 8>) {
  %0 = exec.get_type(%m) : (memref<?x4xf32>) -> !exec.type<memref<?x4xf32>>
  %1 = exec.get_type(%i) : (i64) -> !exec.type<f32>
  %2 = exec.is_defined(%m) : memref<?x4xf32>
  %3 = exec.is_defined(%s) {e.tag} : !exec.compute_stream
  %4 = exec.is_defined(%c) : !exec.context<"k">
  %5 = exec.is_defined(%r) : !tarsel.symbol_ref<@graph>
  %6 = exec.is_defined(%im) : !tarsel.image<<k32BGRA> x 4 x 8>
  exec.return
}
