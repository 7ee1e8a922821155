// RUN: tarsel-opt %s -canonicalize -split-input-file | FileCheck %s

!c = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
!d = tensor<4xf32, #tarselx.hw_constraints<GLYBuffer, alignments: [1x1], interleave: [1]>>

// Later copies of one value with one result type in one block use the first.
// CHECK-LABEL: func.func @copies_merge
// CHECK-NEXT: %[[C:.*]] = tarselx.copy_with_constraints(%arg0)
// CHECK-NEXT: return %[[C]], %[[C]], %[[C]]
func.func @copies_merge(%x: tensor<4xf32>) -> (!c, !c, !c) {
  %0 = tarselx.copy_with_constraints(%x) : (tensor<4xf32>) -> !c
  %1 = tarselx.copy_with_constraints(%x) : (tensor<4xf32>) -> !c
  %2 = tarselx.copy_with_constraints(%x) : (tensor<4xf32>) -> !c
  return %0, %1, %2 : !c, !c, !c
}

// Different result types, different values and different blocks stay apart.
// CHECK-LABEL: func.func @copies_stay
// CHECK-COUNT-3: tarselx.copy_with_constraints
// CHECK: ^bb1:
// CHECK-NEXT: tarselx.copy_with_constraints
func.func @copies_stay(%x: tensor<4xf32>, %y: tensor<4xf32>, %c: i1) -> (!c, !d, !c, !c) {
  %0 = tarselx.copy_with_constraints(%x) : (tensor<4xf32>) -> !c
  %1 = tarselx.copy_with_constraints(%x) : (tensor<4xf32>) -> !d
  %2 = tarselx.copy_with_constraints(%y) : (tensor<4xf32>) -> !c
  cf.cond_br %c, ^bb1, ^bb2
^bb1:
  %3 = tarselx.copy_with_constraints(%x) : (tensor<4xf32>) -> !c
  return %0, %1, %2, %3 : !c, !d, !c, !c
^bb2:
  return %0, %1, %2, %0 : !c, !d, !c, !c
}

// -----

!c = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>

// CHECK-LABEL: func.func @discarding_copies
// CHECK-NEXT: %[[A:.*]] = tarselx.copy_discarding_constraints(%arg0) : ({{.*}}) -> tensor<4xf32>
// CHECK-NEXT: %[[B:.*]] = tarselx.copy_discarding_constraints(%arg0) : ({{.*}}) -> tensor<2x2xf32>
// CHECK-NEXT: return %[[A]], %[[A]], %[[B]]
func.func @discarding_copies(%x: !c) -> (tensor<4xf32>, tensor<4xf32>, tensor<2x2xf32>) {
  %0 = tarselx.copy_discarding_constraints(%x) : (!c) -> tensor<4xf32>
  %1 = tarselx.copy_discarding_constraints(%x) : (!c) -> tensor<4xf32>
  %2 = tarselx.copy_discarding_constraints(%x) : (!c) -> tensor<2x2xf32>
  return %0, %1, %2 : tensor<4xf32>, tensor<4xf32>, tensor<2x2xf32>
}

// -----

!c = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
!d = tensor<4xf32, #tarselx.hw_constraints<GLYBuffer, alignments: [1x1], interleave: [1]>>

// A view to its own type folds away; one of equal size but another type stays.
// CHECK-LABEL: func.func @views
// CHECK-NEXT: %[[V:.*]] = tarselx.view(%arg0) : ({{.*}}) -> tensor<4xf32, #tarselx.hw_constraints<GLYBuffer
// CHECK-NEXT: return %arg0, %[[V]]
func.func @views(%x: !c) -> (!c, !d) {
  %0 = tarselx.view(%x) : (!c) -> !c
  %1 = tarselx.view(%x) : (!c) -> !d
  return %0, %1 : !c, !d
}
