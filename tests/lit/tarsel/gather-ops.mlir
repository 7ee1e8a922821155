// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @gather_along_axis
func.func @gather_along_axis(%x: tensor<3x4xf32>, %i: tensor<3x7xsi32>, %k: tensor<si32>) {
  %c = tarsel.constant dense<1> : tensor<si32>
  %m = tarsel.constant dense<-1> : tensor<si16>
  // CHECK: tarsel.gather_along_axis %{{.*}} at %{{.*}} along %{{.*}} : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<si32>) to tensor<3x7xf32>
  %0 = tarsel.gather_along_axis %x at %i along %c : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<si32>) to tensor<3x7xf32>
  // CHECK: tarsel.gather_along_axis %{{.*}} at %{{.*}} along %{{.*}} : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<si16>) to tensor<3x7xf32>
  %1 = tarsel.gather_along_axis %x at %i along %m : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<si16>) to tensor<3x7xf32>
  // A computed axis is not checked.
  // CHECK: tarsel.gather_along_axis %{{.*}} at %{{.*}} along %{{.*}} : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<si32>) to tensor<3x7xf32> {tag}
  %2 = tarsel.gather_along_axis %x at %i along %k : (tensor<3x4xf32>, tensor<3x7xsi32>, tensor<si32>) to tensor<3x7xf32> {tag}
  return
}

// CHECK-LABEL: func.func @gather_nd
func.func @gather_nd(%x: tensor<4x5x6xf32>, %i: tensor<2x3x2xsi32>, %j: tensor<7x3xsi16>,
                     %d: tensor<?x3x2xsi32>) {
  // CHECK: tarsel.gather_nd %{{.*}} at %{{.*}} : (tensor<4x5x6xf32>, tensor<2x3x2xsi32>) to tensor<2x3x6xf32>
  %0 = tarsel.gather_nd %x at %i : (tensor<4x5x6xf32>, tensor<2x3x2xsi32>) to tensor<2x3x6xf32>
  // CHECK: tarsel.gather_nd %{{.*}} at %{{.*}} : (tensor<4x5x6xf32>, tensor<7x3xsi16>) to tensor<7xf32>
  %1 = tarsel.gather_nd %x at %j : (tensor<4x5x6xf32>, tensor<7x3xsi16>) to tensor<7xf32>
  // CHECK: tarsel.gather_nd %{{.*}} at %{{.*}} : (tensor<4x5x6xf32>, tensor<?x3x2xsi32>) to tensor<?x3x6xf32> {tag = 2 : i32}
  %2 = tarsel.gather_nd %x at %d : (tensor<4x5x6xf32>, tensor<?x3x2xsi32>) to tensor<?x3x6xf32> {tag = 2 : i32}
  return
}
