// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// CHECK-LABEL: func.func @constant_moves_right
// CHECK-SAME: (%[[X:.*]]: tensor<4xf32>)
// CHECK: %[[C:.*]] = tarsel.constant
// CHECK: tarsel.add %[[X]], %[[C]]
func.func @constant_moves_right(%x: tensor<4xf32>) -> tensor<4xf32> {
  %c = tarsel.constant dense<1.0> : tensor<4xf32>
  %0 = tarsel.add %c, %x : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>
  return %0 : tensor<4xf32>
}

// CHECK-LABEL: func.func @boolean_maximum
// CHECK: tarsel.or %{{.*}}, %{{.*}} : (tensor<4xi1>, tensor<4xi1>) -> tensor<4xi1>
// CHECK-NOT: tarsel.maximum
func.func @boolean_maximum(%x: tensor<4xi1>, %y: tensor<4xi1>) -> tensor<4xi1> {
  %0 = tarsel.maximum %x, %y : (tensor<4xi1>, tensor<4xi1>) -> tensor<4xi1>
  return %0 : tensor<4xi1>
}

// CHECK-LABEL: func.func @boolean_minimum_mul_add
// CHECK: %[[A:.*]] = tarsel.and %{{.*}}, %{{.*}}
// CHECK: %[[B:.*]] = tarsel.and %[[A]], %{{.*}}
// CHECK: tarsel.or %[[B]], %{{.*}}
func.func @boolean_minimum_mul_add(%x: tensor<4xi1>, %y: tensor<4xi1>) -> tensor<4xi1> {
  %0 = tarsel.minimum %x, %y : (tensor<4xi1>, tensor<4xi1>) -> tensor<4xi1>
  %1 = tarsel.mul %0, %y : (tensor<4xi1>, tensor<4xi1>) -> tensor<4xi1>
  %2 = tarsel.add %1, %x : (tensor<4xi1>, tensor<4xi1>) -> tensor<4xi1>
  return %2 : tensor<4xi1>
}

// CHECK-LABEL: func.func @float_maximum_stays
// CHECK: tarsel.maximum
func.func @float_maximum_stays(%x: tensor<4xf32>, %y: tensor<4xf32>) -> tensor<4xf32> {
  %0 = tarsel.maximum %x, %y : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>
  return %0 : tensor<4xf32>
}

// CHECK-LABEL: func.func @xor_self
// CHECK: %[[F:.*]] = tarsel.constant dense<false> : tensor<2x2xi1>
// CHECK-NEXT: return %[[F]]
func.func @xor_self(%x: tensor<2x2xi1>) -> tensor<2x2xi1> {
  %0 = tarsel.xor %x, %x : (tensor<2x2xi1>, tensor<2x2xi1>) -> tensor<2x2xi1>
  return %0 : tensor<2x2xi1>
}

// CHECK-LABEL: func.func @xor_dynamic_stays
// CHECK: tarsel.xor
func.func @xor_dynamic_stays(%x: tensor<?xi1>) -> tensor<?xi1> {
  %0 = tarsel.xor %x, %x : (tensor<?xi1>, tensor<?xi1>) -> tensor<?xi1>
  return %0 : tensor<?xi1>
}

// CHECK-LABEL: func.func @and_or_self
// CHECK-SAME: (%[[X:.*]]: tensor<3xi1>)
// CHECK-NEXT: return %[[X]], %[[X]]
func.func @and_or_self(%x: tensor<3xi1>) -> (tensor<3xi1>, tensor<3xi1>) {
  %0 = tarsel.and %x, %x : (tensor<3xi1>, tensor<3xi1>) -> tensor<3xi1>
  %1 = tarsel.or %x, %x : (tensor<3xi1>, tensor<3xi1>) -> tensor<3xi1>
  return %0, %1 : tensor<3xi1>, tensor<3xi1>
}

// CHECK-LABEL: func.func @equal_self_integer
// CHECK: %[[T:.*]] = tarsel.constant dense<true> : tensor<2x3xi1>
// CHECK-NEXT: return %[[T]]
func.func @equal_self_integer(%x: tensor<2x3xsi32>) -> tensor<2x3xi1> {
  %0 = tarsel.equal %x, %x : (tensor<2x3xsi32>, tensor<2x3xsi32>) -> tensor<2x3xi1>
  return %0 : tensor<2x3xi1>
}

// NaN is not equal to itself.
// CHECK-LABEL: func.func @equal_self_float_stays
// CHECK: tarsel.equal
func.func @equal_self_float_stays(%x: tensor<2x3xf32>) -> tensor<2x3xi1> {
  %0 = tarsel.equal %x, %x : (tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x3xi1>
  return %0 : tensor<2x3xi1>
}

// CHECK-LABEL: func.func @broadcasting_constant_moves_right
// CHECK-SAME: (%[[X:.*]]: tensor<4x3xf32>)
// CHECK: %[[C:.*]] = tarsel.constant
// CHECK: tarsel.decomposable.broadcasting_mul %[[X]], %[[C]]
func.func @broadcasting_constant_moves_right(%x: tensor<4x3xf32>) -> tensor<4x3xf32> {
  %c = tarsel.constant dense<2.0> : tensor<3xf32>
  %0 = tarsel.decomposable.broadcasting_mul %c, %x : (tensor<3xf32>, tensor<4x3xf32>) -> tensor<4x3xf32>
  return %0 : tensor<4x3xf32>
}
