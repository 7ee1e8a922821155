// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @casts
func.func @casts(%f: tensor<2x3xf32>, %d: tensor<2x?xf32>, %b: tensor<4xi1>, %z: tensor<4xcomplex<f16>>,
                 %p: tensor<8xsi4>) {
  // CHECK: tarsel.cast %{{.*}} : tensor<2x3xf32> to tensor<2x3xf16>
  %0 = tarsel.cast %f : tensor<2x3xf32> to tensor<2x3xf16>
  // A dynamic extent matches any size.
  // CHECK: tarsel.cast %{{.*}} : tensor<2x?xf32> to tensor<2x3xsi8>
  %1 = tarsel.cast %d : tensor<2x?xf32> to tensor<2x3xsi8>
  // CHECK: tarsel.cast %{{.*}} : tensor<2x3xf32> to tensor<2x?xf8E8M0FNU> {tag = 1 : i32}
  %2 = tarsel.cast %f : tensor<2x3xf32> to tensor<2x?xf8E8M0FNU> {tag = 1 : i32}
  // CHECK: tarsel.cast %{{.*}} : tensor<4xi1> to tensor<4xui64>
  %3 = tarsel.cast %b : tensor<4xi1> to tensor<4xui64>
  // CHECK: tarsel.cast %{{.*}} : tensor<4xcomplex<f16>> to tensor<4xcomplex<f32>>
  %4 = tarsel.cast %z : tensor<4xcomplex<f16>> to tensor<4xcomplex<f32>>
  // CHECK: tarsel.cast %{{.*}} : tensor<8xsi4> to tensor<8xf4E2M1FN>
  %5 = tarsel.cast %p : tensor<8xsi4> to tensor<8xf4E2M1FN>
  return
}
