// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @broadcast_in_dims
func.func @broadcast_in_dims(%x: tensor<1x4xf32>, %d: tensor<1xui32>, %a: tensor<1xsi32>, %y: tensor<?xf32>,
                             %s: tensor<f32>) {
  %sizes = tarsel.constant dense<3> : tensor<1xui32>
  %axes = tarsel.constant dense<-2> : tensor<1xsi16>
  // CHECK: tarsel.broadcast_in_dims %{{.*}}, %{{.*}}, %{{.*}} : (tensor<1x4xf32>, tensor<1xui32>, tensor<1xsi16>) -> tensor<3x4xf32>
  %0 = tarsel.broadcast_in_dims %x, %sizes, %axes : (tensor<1x4xf32>, tensor<1xui32>, tensor<1xsi16>) -> tensor<3x4xf32>
  // Computed sizes and axes: any result of the input's rank and element type.
  // CHECK: tarsel.broadcast_in_dims %{{.*}}, %{{.*}}, %{{.*}} : (tensor<1x4xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<5x4xf32> {tag}
  %1 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<1x4xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<5x4xf32> {tag}
  // CHECK: tarsel.broadcast_in_dims %{{.*}}, %{{.*}}, %{{.*}} : (tensor<1x4xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<?x4xf32>
  %2 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<1x4xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<?x4xf32>
  // A dynamic size leaves the element count unchecked.
  // CHECK: tarsel.broadcast_in_dims %{{.*}}, %{{.*}}, %{{.*}} : (tensor<?xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<2xf32>
  %3 = tarsel.broadcast_in_dims %y, %d, %a : (tensor<?xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<2xf32>
  // Rank 0 has no sizes to compare.
  %none = tarsel.constant dense<> : tensor<0xui32>
  %noaxes = tarsel.constant dense<> : tensor<0xsi32>
  // CHECK: tarsel.broadcast_in_dims %{{.*}}, %{{.*}}, %{{.*}} : (tensor<f32>, tensor<0xui32>, tensor<0xsi32>) -> tensor<f32>
  %4 = tarsel.broadcast_in_dims %s, %none, %noaxes : (tensor<f32>, tensor<0xui32>, tensor<0xsi32>) -> tensor<f32>
  return
}

// CHECK-LABEL: func.func @broadcast_to
func.func @broadcast_to(%x: tensor<3xf32>, %y: tensor<?x3xf32>, %s: tensor<?xui32>) {
  %shape = tarsel.constant dense<[2, 3]> : tensor<2xui32>
  // CHECK: tarsel.broadcast_to %{{.*}}, %{{.*}} : (tensor<3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
  %0 = tarsel.broadcast_to %x, %shape : (tensor<3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
  // The result's element type is not tied to the input's.
  // CHECK: tarsel.broadcast_to %{{.*}}, %{{.*}} : (tensor<3xf32>, tensor<2xui32>) -> tensor<2x3xsi8>
  %1 = tarsel.broadcast_to %x, %shape : (tensor<3xf32>, tensor<2xui32>) -> tensor<2x3xsi8>
  // CHECK: %[[G:.*]] = tarsel.get_shape %{{.*}} : tensor<?x3xf32> -> tensor<2xui32>
  // CHECK: tarsel.broadcast_to %{{.*}}, %[[G]] : (tensor<3xf32>, tensor<2xui32>) -> tensor<?x3xf32>
  %g = tarsel.get_shape %y : tensor<?x3xf32> -> tensor<2xui32>
  %2 = tarsel.broadcast_to %x, %g : (tensor<3xf32>, tensor<2xui32>) -> tensor<?x3xf32>
  // A shape of unknown length keeps the declared type.
  // CHECK: tarsel.broadcast_to %{{.*}}, %{{.*}} : (tensor<3xf32>, tensor<?xui32>) -> tensor<4x3xf32>
  %3 = tarsel.broadcast_to %x, %s : (tensor<3xf32>, tensor<?xui32>) -> tensor<4x3xf32>
  return
}

// CHECK-LABEL: func.func @shapes
func.func @shapes(%a: tensor<2xui32>, %b: tensor<1xui16>, %x: tensor<f32>) {
  // CHECK: tarsel.broadcast_shapes %{{.*}}, %{{.*}} : (tensor<2xui32>, tensor<1xui16>) -> tensor<2xui32> {tag = 3 : i32}
  %0 = tarsel.broadcast_shapes %a, %b : (tensor<2xui32>, tensor<1xui16>) -> tensor<2xui32> {tag = 3 : i32}
  // CHECK: tarsel.get_shape %{{.*}} : tensor<f32> -> tensor<0xui32>
  %1 = tarsel.get_shape %x : tensor<f32> -> tensor<0xui32>
  return
}
