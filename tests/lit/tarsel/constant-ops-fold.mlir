// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// Constants fold to their values, so the canonicalizer keeps one of equal
// constants and drops unused ones.

// CHECK-LABEL: func.func @equal_constants
// CHECK-NEXT: %[[C:.*]] = tarsel.constant dense<[1, 2]> : tensor<2xsi32>
// CHECK-NEXT: return %[[C]], %[[C]]
func.func @equal_constants() -> (tensor<2xsi32>, tensor<2xsi32>) {
  %unused = tarsel.constant dense<5> : tensor<si32>
  %0 = tarsel.constant dense<[1, 2]> : tensor<2xsi32>
  %1 = tarsel.constant dense<[1, 2]> : tensor<2xsi32>
  return %0, %1 : tensor<2xsi32>, tensor<2xsi32>
}

// Same elements, other type: two constants.
// CHECK-LABEL: func.func @other_types
// CHECK-DAG: tarsel.constant dense<[1, 2]> : tensor<2xsi32>
// CHECK-DAG: tarsel.constant dense<[1, 2]> : tensor<2xui32>
func.func @other_types() -> (tensor<2xsi32>, tensor<2xui32>) {
  %0 = tarsel.constant dense<[1, 2]> : tensor<2xsi32>
  %1 = tarsel.constant dense<[1, 2]> : tensor<2xui32>
  return %0, %1 : tensor<2xsi32>, tensor<2xui32>
}
