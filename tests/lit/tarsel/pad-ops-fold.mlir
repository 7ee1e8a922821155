// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// CHECK-LABEL: func.func @zero_padding
func.func @zero_padding(%x: tensor<4x5xf32>, %v: tensor<f32>) -> (tensor<4x5xf32>, tensor<?x5xf32>, tensor<5x5xf32>) {
  %z = tarsel.constant dense<0> : tensor<4xui32>
  %one = tarsel.constant dense<[1, 0, 0, 0]> : tensor<4xui32>
  // CHECK-NOT: tarsel.pad {{.*}} -> tensor<4x5xf32>
  %0 = tarsel.pad %x, %z, %v mode = <constant> : (tensor<4x5xf32>, tensor<4xui32>, tensor<f32>) -> tensor<4x5xf32>
  // A result type other than the input's stays.
  // CHECK: tarsel.pad {{.*}} -> tensor<?x5xf32>
  %1 = tarsel.pad %x, %z, %v mode = <constant> : (tensor<4x5xf32>, tensor<4xui32>, tensor<f32>) -> tensor<?x5xf32>
  // CHECK: tarsel.pad {{.*}} -> tensor<5x5xf32>
  %2 = tarsel.pad %x, %one, %v mode = <constant> : (tensor<4x5xf32>, tensor<4xui32>, tensor<f32>) -> tensor<5x5xf32>
  // CHECK: return %{{[a-z0-9]*}},
  return %0, %1, %2 : tensor<4x5xf32>, tensor<?x5xf32>, tensor<5x5xf32>
}
