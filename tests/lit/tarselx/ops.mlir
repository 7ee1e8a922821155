// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s -mlir-print-op-generic | tarsel-opt | FileCheck %s

!plain = tensor<3x10xf16>
!aligned = tensor<3x10xf16, #tarselx.hw_constraints<Heap, alignments: [1x64x1], interleave: [1x1]>>
!flat = tensor<192xf16, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>

// CHECK-LABEL: func.func @forms
func.func @forms(%x: !plain, %p: tensor<4x8xf32, #param.ref<layout> : !tarselx.hw_constraints>) -> !flat {
  // CHECK: %[[C:.*]] = tarselx.copy_with_constraints(%{{.*}}) : (tensor<3x10xf16>) -> tensor<3x10xf16, #tarselx.hw_constraints<Heap, alignments: [1x64x1], interleave: [1x1]>>
  %0 = tarselx.copy_with_constraints(%x) : (!plain) -> !aligned
  // CHECK: tarselx.view(%[[C]]) {tag = 1 : i64} : (tensor<3x10xf16, {{.*}}>) -> tensor<192xf16, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  %1 = tarselx.view(%0) {tag = 1} : (!aligned) -> !flat
  // A cast checks nothing beyond the two constraint sets.
  // CHECK: tarselx.cast(%{{.*}}) : (tensor<3x10xf16, {{.*}}>) -> tensor<5xi8, #tarselx.hw_constraints<GLYBuffer, alignments: [1x1], interleave: [1]>>
  %2 = tarselx.cast(%0) : (!aligned) -> tensor<5xi8, #tarselx.hw_constraints<GLYBuffer, alignments: [1x1], interleave: [1]>>
  // Only element types are compared: the shape may change; the result may
  // carry the model dialect's layout encoding.
  // CHECK: tarselx.copy_discarding_constraints(%{{.*}}) : (tensor<3x10xf16, {{.*}}>) -> tensor<30xf16, #tarsel<tensor_encoding(0)>>
  %3 = tarselx.copy_discarding_constraints(%0) : (!aligned) -> tensor<30xf16, #tarsel<tensor_encoding(0)>>
  // A parameter reference counts as a constraint; measured as dense (32).
  // CHECK: tarselx.view(%{{.*}}) : (tensor<4x8xf32, #param.ref<layout> : !tarselx.hw_constraints>) -> tensor<32xf32, {{.*}}>
  %4 = tarselx.view(%p) : (tensor<4x8xf32, #param.ref<layout> : !tarselx.hw_constraints>) -> tensor<32xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  // A dynamic destination size always passes.
  // CHECK: tarselx.view(%{{.*}}) : ({{.*}}) -> tensor<?xf16, {{.*}}>
  %5 = tarselx.view(%0) : (!aligned) -> tensor<?xf16, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  return %1 : !flat
}
