// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @concat
func.func @concat(%k: tensor<si32>, %a: tensor<2x3xf32>, %b: tensor<2x3xf32>, %d: tensor<?x3xf32>,
                  %s: tensor<f32>) {
  %c0 = tarsel.constant dense<0> : tensor<si32>
  %cm1 = tarsel.constant dense<-1> : tensor<si16>
  // CHECK: tarsel.concat %{{.*}}, %{{.*}}, %{{.*}} : (tensor<si32>, tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<4x3xf32>
  %0 = tarsel.concat %c0, %a, %b : (tensor<si32>, tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<4x3xf32>
  // A dynamic extent along the axis makes the sum dynamic.
  // CHECK: tarsel.concat %{{.*}}, %{{.*}}, %{{.*}} : (tensor<si32>, tensor<2x3xf32>, tensor<?x3xf32>) -> tensor<?x3xf32>
  %1 = tarsel.concat %c0, %a, %d : (tensor<si32>, tensor<2x3xf32>, tensor<?x3xf32>) -> tensor<?x3xf32>
  // A negative si16 axis counts from the end.
  // CHECK: tarsel.concat %{{.*}}, %{{.*}}, %{{.*}} : (tensor<si16>, tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x6xf32>
  %2 = tarsel.concat %cm1, %a, %b : (tensor<si16>, tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x6xf32>
  // Rank-0 inputs count as one-element vectors.
  // CHECK: tarsel.concat %{{.*}}, %{{.*}}, %{{.*}} : (tensor<si32>, tensor<f32>, tensor<f32>) -> tensor<2xf32>
  %3 = tarsel.concat %c0, %s, %s : (tensor<si32>, tensor<f32>, tensor<f32>) -> tensor<2xf32>
  // A computed axis lets the declared type stand.
  // CHECK: tarsel.concat %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<si32>, tensor<2x3xf32>, tensor<2x3xf32>, tensor<?x3xf32>) -> tensor<?x?xf32> {tag = 1 : i32}
  %4 = tarsel.concat %k, %a, %b, %d : (tensor<si32>, tensor<2x3xf32>, tensor<2x3xf32>, tensor<?x3xf32>) -> tensor<?x?xf32> {tag = 1 : i32}
  return
}

// CHECK-LABEL: func.func @expand_dims
func.func @expand_dims(%x: tensor<4x5xf32>, %axes: tensor<1xsi16>) {
  %c = tarsel.constant dense<[0, -1]> : tensor<2xsi32>
  // CHECK: tarsel.expand_dims %{{.*}}, %{{.*}} : (tensor<4x5xf32>, tensor<2xsi32>) to tensor<1x4x5x1xf32>
  %0 = tarsel.expand_dims %x, %c : (tensor<4x5xf32>, tensor<2xsi32>) to tensor<1x4x5x1xf32>
  // CHECK: tarsel.expand_dims %{{.*}}, %{{.*}} : (tensor<4x5xf32>, tensor<1xsi16>) to tensor<4x1x5xf32> {tag}
  %1 = tarsel.expand_dims %x, %axes : (tensor<4x5xf32>, tensor<1xsi16>) to tensor<4x1x5xf32> {tag}
  return
}

// CHECK-LABEL: func.func @reshape
func.func @reshape(%x: tensor<2x3x4xf32>, %n: tensor<2xsi32>, %d: tensor<?x4xsi8>) {
  %s = tarsel.constant dense<[4, -1]> : tensor<2xsi32>
  %u = tarsel.constant dense<[6, 4]> : tensor<2xui16>
  %h = tarsel.constant dense<[-1, 12]> : tensor<2xsi16>
  %e = tarsel.constant dense<[-1, 2]> : tensor<2xsi32>
  // CHECK: tarsel.reshape %{{.*}}, %{{.*}} : (tensor<2x3x4xf32>, tensor<2xsi32>) -> tensor<4x6xf32>
  %0 = tarsel.reshape %x, %s : (tensor<2x3x4xf32>, tensor<2xsi32>) -> tensor<4x6xf32>
  // CHECK: tarsel.reshape %{{.*}}, %{{.*}} : (tensor<2x3x4xf32>, tensor<2xui16>) -> tensor<6x4xf32> {tag = 2 : i32}
  %1 = tarsel.reshape %x, %u : (tensor<2x3x4xf32>, tensor<2xui16>) -> tensor<6x4xf32> {tag = 2 : i32}
  // A negative si16 entry is the size to deduce.
  // CHECK: tarsel.reshape %{{.*}}, %{{.*}} : (tensor<2x3x4xf32>, tensor<2xsi16>) -> tensor<2x12xf32>
  %2 = tarsel.reshape %x, %h : (tensor<2x3x4xf32>, tensor<2xsi16>) -> tensor<2x12xf32>
  // A computed shape: the declared sizes fill the inferred dynamic ones.
  // CHECK: tarsel.reshape %{{.*}}, %{{.*}} : (tensor<2x3x4xf32>, tensor<2xsi32>) -> tensor<3x8xf32>
  %3 = tarsel.reshape %x, %n : (tensor<2x3x4xf32>, tensor<2xsi32>) -> tensor<3x8xf32>
  // A dynamic input leaves the deduced size dynamic.
  // CHECK: tarsel.reshape %{{.*}}, %{{.*}} : (tensor<?x4xsi8>, tensor<2xsi32>) -> tensor<?x2xsi8>
  %4 = tarsel.reshape %d, %e : (tensor<?x4xsi8>, tensor<2xsi32>) -> tensor<?x2xsi8>
  return
}
