// RUN: tarsel-opt %s -inline | FileCheck %s

!c = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>

// The dialect's ops may be inlined into their caller.
// CHECK-LABEL: func.func @caller
// CHECK-NOT: call
// CHECK: tarselx.copy_with_constraints
// CHECK-NEXT: tarselx.copy_discarding_constraints
func.func @caller(%x: tensor<4xf32>) -> tensor<4xf32> {
  %0 = func.call @callee(%x) : (tensor<4xf32>) -> tensor<4xf32>
  return %0 : tensor<4xf32>
}

func.func private @callee(%x: tensor<4xf32>) -> tensor<4xf32> {
  %0 = tarselx.copy_with_constraints(%x) : (tensor<4xf32>) -> !c
  %1 = tarselx.copy_discarding_constraints(%0) : (!c) -> tensor<4xf32>
  return %1 : tensor<4xf32>
}
