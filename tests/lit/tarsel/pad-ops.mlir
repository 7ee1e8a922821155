// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @pad
func.func @pad(%x: tensor<4x5xf32>, %v: tensor<f32>, %p: tensor<4xui32>, %y: tensor<3xsi8>) {
  %c = tarsel.constant dense<[1, 1, 0, 2]> : tensor<4xui32>
  %h = tarsel.constant dense<[1, 1, 0, 2]> : tensor<4xui16>
  %z = tarsel.constant dense<0.0> : tensor<f32>
  %r = tarsel.constant dense<[2, 2]> : tensor<2xui32>
  %s = tarsel.constant dense<[3, 0]> : tensor<2xui32>
  %zi = tarsel.constant dense<0> : tensor<si8>
  // The mode is written once, after `mode =`, never in the dictionary.
  // CHECK: tarsel.pad %{{.*}}, %{{.*}}, %{{.*}} mode = <constant> : (tensor<4x5xf32>, tensor<4xui32>, tensor<f32>) -> tensor<6x7xf32>{{$}}
  %0 = tarsel.pad %x, %c, %v mode = <constant> : (tensor<4x5xf32>, tensor<4xui32>, tensor<f32>) -> tensor<6x7xf32>
  // 16-bit amounts give the same sizes.
  // CHECK: tarsel.pad {{.*}} mode = <reflect> : (tensor<4x5xf32>, tensor<4xui16>, tensor<f32>) -> tensor<6x7xf32> {tag}
  %1 = tarsel.pad %x, %h, %z mode = <reflect> : (tensor<4x5xf32>, tensor<4xui16>, tensor<f32>) -> tensor<6x7xf32> {tag}
  // Computed amounts: the declared type stands.
  // CHECK: tarsel.pad {{.*}} mode = <replicate> : {{.*}} -> tensor<?x9xf32>
  %2 = tarsel.pad %x, %p, %z mode = <replicate> : (tensor<4x5xf32>, tensor<4xui32>, tensor<f32>) -> tensor<?x9xf32>
  // Reflect allows up to size - 1, symmetric up to the size.
  // CHECK: tarsel.pad {{.*}} mode = <reflect> : (tensor<3xsi8>, tensor<2xui32>, tensor<si8>) -> tensor<7xsi8>
  %3 = tarsel.pad %y, %r, %zi mode = <reflect> : (tensor<3xsi8>, tensor<2xui32>, tensor<si8>) -> tensor<7xsi8>
  // CHECK: tarsel.pad {{.*}} mode = <symmetric> : (tensor<3xsi8>, tensor<2xui32>, tensor<si8>) -> tensor<6xsi8>
  %4 = tarsel.pad %y, %s, %zi mode = <symmetric> : (tensor<3xsi8>, tensor<2xui32>, tensor<si8>) -> tensor<6xsi8>
  return
}
