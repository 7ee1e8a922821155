// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @conv2d
func.func @conv2d(%x: tensor<1x3x8x8xf32>, %w: tensor<4x3x3x3xf32>, %s: tensor<2xui32>,
                  %g: tensor<ui32>, %any: tensor<?xui32>) {
  %c1 = tarsel.constant dense<1> : tensor<2xui32>
  %c2 = tarsel.constant dense<2> : tensor<2xui32>
  %g1 = tarsel.constant dense<1> : tensor<ui32>
  // CHECK: tarsel.conv2d %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x6x6xf32>
  %0 = tarsel.conv2d %x, %w, %c1, %c1, %g1 : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x6x6xf32>
  // A declared type other than the inferred one stands.
  // CHECK: tarsel.conv2d {{.*}} -> tensor<1x4x5x5xf32>
  %1 = tarsel.conv2d %x, %w, %c2, %c1, %g1 : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x5x5xf32>
  // Computed strides leave groups unread and the spatial sizes dynamic.
  // CHECK: tarsel.conv2d {{.*}} -> tensor<1x4x?x?xf32> {tag}
  %2 = tarsel.conv2d %x, %w, %s, %c1, %g : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x?x?xf32> {tag}
  // A dynamic count accepts any number of strides.
  // CHECK: tarsel.conv2d {{.*}} : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf32>, tensor<?xui32>, tensor<2xui32>, tensor<ui32>)
  %3 = tarsel.conv2d %x, %w, %any, %c1, %g : (tensor<1x3x8x8xf32>, tensor<4x3x3x3xf32>, tensor<?xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x4x?x?xf32>
  return
}

// CHECK-LABEL: func.func @conv3d
func.func @conv3d(%x: tensor<2x4x8x8x8xf16>, %w: tensor<6x2x3x3x3xf16>) {
  %c1 = tarsel.constant dense<1> : tensor<3xui16>
  %g2 = tarsel.constant dense<2> : tensor<ui16>
  // CHECK: tarsel.conv3d {{.*}} -> tensor<2x6x6x6x6xf16>
  %0 = tarsel.conv3d %x, %w, %c1, %c1, %g2 : (tensor<2x4x8x8x8xf16>, tensor<6x2x3x3x3xf16>, tensor<3xui16>, tensor<3xui16>, tensor<ui16>) -> tensor<2x6x6x6x6xf16>
  return
}

// CHECK-LABEL: func.func @conv_transpose
func.func @conv_transpose(%x: tensor<1x6x4x4xf32>, %w: tensor<6x2x3x3xf16>, %p: tensor<2xui32>,
                          %x3: tensor<2x6x2x2x2xf32>, %w3: tensor<6x2x2x2x2xf32>, %p3: tensor<3xui16>) {
  %g3 = tarsel.constant dense<3> : tensor<ui32>
  // Element types of input and weight are not compared.
  // CHECK: tarsel.conv_transpose2d {{.*}} : (tensor<1x6x4x4xf32>, tensor<6x2x3x3xf16>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x6x9x9xf32>
  %0 = tarsel.conv_transpose2d %x, %w, %p, %p, %p, %p, %g3 : (tensor<1x6x4x4xf32>, tensor<6x2x3x3xf16>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<ui32>) -> tensor<1x6x9x9xf32>
  // CHECK: tarsel.conv_transpose3d {{.*}} : (tensor<2x6x2x2x2xf32>, tensor<6x2x2x2x2xf32>, tensor<3xui16>, tensor<3xui16>, tensor<3xui16>, tensor<3xui16>, tensor<ui32>) -> tensor<?x4x3x3x3xf32>
  %1 = tarsel.conv_transpose3d %x3, %w3, %p3, %p3, %p3, %p3, %g3 : (tensor<2x6x2x2x2xf32>, tensor<6x2x2x2x2xf32>, tensor<3xui16>, tensor<3xui16>, tensor<3xui16>, tensor<3xui16>, tensor<ui32>) -> tensor<?x4x3x3x3xf32>
  return
}
