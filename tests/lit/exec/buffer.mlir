// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-op-generic | tarsel-opt | FileCheck %s

// CHECK: exec.const @weights dense<1.000000e+00> : memref<4xf32>{{$}}
exec.const @weights dense<1.0> : memref<4xf32>

// CHECK-LABEL: exec.function @buffers
exec.function @buffers(%t: !exec.type<memref<?x8xf32>>, %bytes: memref<1024xi8>, %a: memref<4xf32>, %b: memref<4xf32>, %c: !exec.context<"k">) {
  // CHECK-NEXT: %[[STATIC:.*]] = exec.alloc() : () -> memref<4x8xf32>
  %0 = exec.alloc() : () -> memref<4x8xf32>
  // CHECK-NEXT: exec.alloc(%arg0) : (!exec.type<memref<?x8xf32>>) -> memref<?x8xf32>
  %1 = exec.alloc(%t) : (!exec.type<memref<?x8xf32>>) -> memref<?x8xf32>
  // A static shape may take a meta operand too; a context needs none.
  // CHECK-NEXT: exec.alloc(%arg0) : (!exec.type<memref<?x8xf32>>) -> memref<4x8xf32>
  %2 = exec.alloc(%t) : (!exec.type<memref<?x8xf32>>) -> memref<4x8xf32>
  // CHECK-NEXT: exec.alloc() : () -> !exec.context<"k">
  %3 = exec.alloc() : () -> !exec.context<"k">
  // CHECK-NEXT: exec.alloc_const @weights : memref<4xf32> {e.tag}
  %4 = exec.alloc_const @weights : memref<4xf32> {e.tag}
  // CHECK-NEXT: exec.alloc_view(%arg1) {offset = 256 : index} : (memref<1024xi8>) -> memref<8x8xf32>
  %5 = exec.alloc_view(%bytes) {offset = 256 : index} : (memref<1024xi8>) -> memref<8x8xf32>
  // CHECK-NEXT: exec.alloc_view(%[[STATIC]]) {is_type_adaptation, offset = 0 : index} : (memref<4x8xf32>) -> memref<?x8x2xf32>
  %6 = exec.alloc_view(%0) {is_type_adaptation, offset = 0 : index} : (memref<4x8xf32>) -> memref<?x8x2xf32>
  // CHECK-NEXT: exec.copy(%arg2) outs = (%arg3) : (memref<4xf32>, memref<4xf32>) -> memref<4xf32>
  %7 = exec.copy(%a) outs = (%b) : (memref<4xf32>, memref<4xf32>) -> memref<4xf32>
  // CHECK-NEXT: exec.load %arg2 : memref<4xf32> -> memref<4x8xf32>
  %8 = exec.load %a : memref<4xf32> -> memref<4x8xf32>
  // CHECK-NEXT: exec.dealloc %[[STATIC]], %arg0 : memref<4x8xf32>, !exec.type<memref<?x8xf32>>
  exec.dealloc %0, %t : memref<4x8xf32>, !exec.type<memref<?x8xf32>>
  // Without operands the colon stays and the next op still reads.
  // CHECK-NEXT: exec.dealloc :{{$}}
  exec.dealloc :
  // CHECK-NEXT: exec.dealloc {e.tag} :{{$}}
  exec.dealloc {e.tag} :
  // CHECK-NEXT: exec.alloc() : () -> memref<4xf32>
  %9 = exec.alloc() : () -> memref<4xf32>
  exec.return
}
