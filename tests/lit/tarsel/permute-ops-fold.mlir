// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// CHECK-LABEL: func.func @tile_once
// CHECK-SAME: (%[[X:[^:]*]]: tensor<2x3xf32>, %[[D:[^:]*]]: tensor<?x3xf32>, %[[M:[^:]*]]: tensor<2xui32>)
// CHECK-DAG: %[[OTHER_TYPE:.*]] = tarsel.tile %[[X]], %{{.*}} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<?x3xf32>
// CHECK-DAG: %[[OTHER_ELEMENT:.*]] = tarsel.tile %[[X]], %{{.*}} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf16>
// CHECK-DAG: %[[TWICE:.*]] = tarsel.tile %[[D]], %{{.*}} : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x6xf32>
// CHECK: return %[[X]], %[[D]], %[[X]], %[[OTHER_TYPE]], %[[OTHER_ELEMENT]], %[[TWICE]]
func.func @tile_once(%x: tensor<2x3xf32>, %d: tensor<?x3xf32>, %m: tensor<2xui32>)
    -> (tensor<2x3xf32>, tensor<?x3xf32>, tensor<2x3xf32>, tensor<?x3xf32>, tensor<2x3xf16>,
        tensor<?x6xf32>) {
  %ones = tarsel.constant dense<1> : tensor<2xui32>
  %twice = tarsel.constant dense<[1, 2]> : tensor<2xui32>
  %0 = tarsel.tile %x, %ones : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
  %1 = tarsel.tile %d, %ones : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x3xf32>
  // Static and identical types fold whatever the repeat counts.
  %2 = tarsel.tile %x, %m : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
  // Repeating once never replaces a value by one of another type.
  %3 = tarsel.tile %x, %ones : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<?x3xf32>
  %4 = tarsel.tile %x, %ones : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf16>
  %5 = tarsel.tile %d, %twice : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x6xf32>
  return %0, %1, %2, %3, %4, %5 : tensor<2x3xf32>, tensor<?x3xf32>, tensor<2x3xf32>, tensor<?x3xf32>,
      tensor<2x3xf16>, tensor<?x6xf32>
}

// CHECK-LABEL: func.func @transpose_identity
// CHECK-SAME: (%[[X:[^:]*]]: tensor<2x3x4xf32>, %[[D:[^:]*]]: tensor<?x3x4xf32>)
// CHECK-DAG: %[[MOVED:.*]] = tarsel.transpose %[[X]], %{{.*}} -> tensor<4x2x3xf32>
// CHECK-DAG: %[[RETYPED:.*]] = tarsel.transpose %[[D]], %{{.*}} -> tensor<2x3x4xf32>
// CHECK: return %[[X]], %[[D]], %[[MOVED]], %[[RETYPED]]
func.func @transpose_identity(%x: tensor<2x3x4xf32>, %d: tensor<?x3x4xf32>)
    -> (tensor<2x3x4xf32>, tensor<?x3x4xf32>, tensor<4x2x3xf32>, tensor<2x3x4xf32>) {
  %id = tarsel.constant dense<[0, 1, 2]> : tensor<3xui32>
  %p = tarsel.constant dense<[2, 0, 1]> : tensor<3xui32>
  %0 = tarsel.transpose %x, %id : (tensor<2x3x4xf32>, tensor<3xui32>) -> tensor<2x3x4xf32>
  %1 = tarsel.transpose %d, %id : (tensor<?x3x4xf32>, tensor<3xui32>) -> tensor<?x3x4xf32>
  %2 = tarsel.transpose %x, %p : (tensor<2x3x4xf32>, tensor<3xui32>) -> tensor<4x2x3xf32>
  // The identity to another type keeps the op.
  %3 = tarsel.transpose %d, %id : (tensor<?x3x4xf32>, tensor<3xui32>) -> tensor<2x3x4xf32>
  return %0, %1, %2, %3 : tensor<2x3x4xf32>, tensor<?x3x4xf32>, tensor<4x2x3xf32>, tensor<2x3x4xf32>
}
