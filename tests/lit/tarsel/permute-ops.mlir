// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @reverse
func.func @reverse(%x: tensor<2x3xf32>, %d: tensor<?xsi32>) {
  %c = tarsel.constant dense<[-1, 0]> : tensor<2xsi16>
  // CHECK: tarsel.reverse %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<2xsi16>) -> tensor<2x3xf32>
  %0 = tarsel.reverse %x, %c : (tensor<2x3xf32>, tensor<2xsi16>) -> tensor<2x3xf32>
  // Axes of open length are not checked.
  // CHECK: tarsel.reverse %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<?xsi32>) -> tensor<2x3xf32> {tag}
  %1 = tarsel.reverse %x, %d : (tensor<2x3xf32>, tensor<?xsi32>) -> tensor<2x3xf32> {tag}
  return
}

// CHECK-LABEL: func.func @tile
func.func @tile(%x: tensor<2x3xf32>, %d: tensor<?x3xf32>, %m: tensor<2xui32>, %v: tensor<4xf32>,
                %n: tensor<1xui16>) {
  %c = tarsel.constant dense<[2, 3]> : tensor<2xui32>
  %last = tarsel.constant dense<3> : tensor<1xui16>
  // CHECK: tarsel.tile %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<4x9xf32>
  %0 = tarsel.tile %x, %c : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<4x9xf32>
  // Only the last dimension is repeated.
  // CHECK: tarsel.tile %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<1xui16>) -> tensor<2x9xf32>
  %1 = tarsel.tile %x, %last : (tensor<2x3xf32>, tensor<1xui16>) -> tensor<2x9xf32>
  // CHECK: tarsel.tile %{{.*}}, %{{.*}} : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x9xf32>
  %2 = tarsel.tile %d, %c : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x9xf32>
  // CHECK: tarsel.tile %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<4x12xf32> {tag = 1 : i32}
  %3 = tarsel.tile %x, %m : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<4x12xf32> {tag = 1 : i32}
  // No check ties the result's element type to the input's.
  // CHECK: tarsel.tile %{{.*}}, %{{.*}} : (tensor<4xf32>, tensor<1xui16>) -> tensor<8xf16>
  %4 = tarsel.tile %v, %n : (tensor<4xf32>, tensor<1xui16>) -> tensor<8xf16>
  return
}

// CHECK-LABEL: func.func @transpose
func.func @transpose(%x: tensor<2x3x4xf32>, %p: tensor<3xui32>, %s: tensor<3x3xf32>) {
  %c = tarsel.constant dense<[2, 0, 1]> : tensor<3xui32>
  %twice = tarsel.constant dense<[0, 0]> : tensor<2xui16>
  // CHECK: tarsel.transpose %{{.*}}, %{{.*}} : (tensor<2x3x4xf32>, tensor<3xui32>) -> tensor<4x2x3xf32>
  %0 = tarsel.transpose %x, %c : (tensor<2x3x4xf32>, tensor<3xui32>) -> tensor<4x2x3xf32>
  // CHECK: tarsel.transpose %{{.*}}, %{{.*}} : (tensor<2x3x4xf32>, tensor<3xui32>) -> tensor<3x4x2xf32> {tag}
  %1 = tarsel.transpose %x, %p : (tensor<2x3x4xf32>, tensor<3xui32>) -> tensor<3x4x2xf32> {tag}
  // A repeated entry passes when the sizes agree.
  // CHECK: tarsel.transpose %{{.*}}, %{{.*}} : (tensor<3x3xf32>, tensor<2xui16>) -> tensor<3x3xf32>
  %2 = tarsel.transpose %s, %twice : (tensor<3x3xf32>, tensor<2xui16>) -> tensor<3x3xf32>
  return
}
