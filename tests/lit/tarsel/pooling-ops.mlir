// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @max_pool
func.func @max_pool(%x: tensor<1x8x32x32xf16>, %k: tensor<2xui32>, %c: tensor<i1>,
                    %y: tensor<1x8x4x4x4xsi8>, %k3: tensor<3xui16>, %d: tensor<2xui32>) {
  // The result shape is not compared with the pooling arithmetic, and a
  // computed zero dilation is not examined.
  // CHECK: tarsel.max_pool_2d %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<1x8x32x32xf16>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<i1>) -> tensor<1x8x20x20xf16>
  %0 = tarsel.max_pool_2d %x, %k, %k, %d, %c : (tensor<1x8x32x32xf16>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<i1>) -> tensor<1x8x20x20xf16>
  // CHECK: tarsel.max_pool_3d {{.*}} -> tensor<1x8x2x2x2xsi8> {tag}
  %1 = tarsel.max_pool_3d %y, %k3, %k3, %k3, %c : (tensor<1x8x4x4x4xsi8>, tensor<3xui16>, tensor<3xui16>, tensor<3xui16>, tensor<i1>) -> tensor<1x8x2x2x2xsi8> {tag}
  return
}

// CHECK-LABEL: func.func @sum_pool
func.func @sum_pool(%x: tensor<1x1x5x5xcomplex<f32>>, %s: tensor<2xui32>, %y: tensor<2x4x8x8x8xf16>) {
  %k = tarsel.constant dense<3> : tensor<2xui32>
  %c2 = tarsel.constant dense<2> : tensor<2xui32>
  %c1 = tarsel.constant dense<1> : tensor<2xui32>
  %k3 = tarsel.constant dense<2> : tensor<3xui16>
  %d3 = tarsel.constant dense<1> : tensor<3xui16>
  // CHECK: tarsel.sum_pool_2d %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<1x1x5x5xcomplex<f32>>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>) -> tensor<1x1x2x2xcomplex<f32>>
  %0 = tarsel.sum_pool_2d %x, %k, %c2, %c1 : (tensor<1x1x5x5xcomplex<f32>>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>) -> tensor<1x1x2x2xcomplex<f32>>
  // With computed strides the declared static type stands.
  // CHECK: tarsel.sum_pool_2d {{.*}} -> tensor<1x1x3x3xcomplex<f32>>
  %1 = tarsel.sum_pool_2d %x, %k, %s, %c1 : (tensor<1x1x5x5xcomplex<f32>>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>) -> tensor<1x1x3x3xcomplex<f32>>
  // CHECK: tarsel.sum_pool_3d {{.*}} -> tensor<2x4x4x4x4xf16>
  %2 = tarsel.sum_pool_3d %y, %k3, %k3, %d3 : (tensor<2x4x8x8x8xf16>, tensor<3xui16>, tensor<3xui16>, tensor<3xui16>) -> tensor<2x4x4x4x4xf16>
  return
}
