// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @non_zero
func.func @non_zero(%x: tensor<4x5xf32>, %b: tensor<7xi1>) {
  // CHECK: tarsel.non_zero %{{.*}} : tensor<4x5xf32> -> tensor<?x2xsi32>
  %0 = tarsel.non_zero %x : tensor<4x5xf32> -> tensor<?x2xsi32>
  // CHECK: tarsel.non_zero %{{.*}} : tensor<7xi1> -> tensor<3x1xsi16> {tag}
  %1 = tarsel.non_zero %b : tensor<7xi1> -> tensor<3x1xsi16> {tag}
  return
}

// CHECK-LABEL: func.func @range
func.func @range(%s: tensor<si32>) {
  %0 = tarsel.constant dense<0> : tensor<si32>
  %10 = tarsel.constant dense<10> : tensor<si32>
  %3 = tarsel.constant dense<3> : tensor<si32>
  %m3 = tarsel.constant dense<-3> : tensor<si32>
  %big = tarsel.constant dense<1099511627776> : tensor<si64>
  %z64 = tarsel.constant dense<0> : tensor<si64>
  %one64 = tarsel.constant dense<1> : tensor<si64>
  %f0 = tarsel.constant dense<0.0> : tensor<f32>
  %f1 = tarsel.constant dense<1.0> : tensor<f32>
  %fq = tarsel.constant dense<0.25> : tensor<f32>
  // CHECK: tarsel.range %{{.*}}, %{{.*}}, %{{.*}} : (tensor<si32>, tensor<si32>, tensor<si32>) -> tensor<4xsi32>
  %r0 = tarsel.range %0, %10, %3 : (tensor<si32>, tensor<si32>, tensor<si32>) -> tensor<4xsi32>
  // CHECK: tarsel.range %{{.*}}, %{{.*}}, %{{.*}} : (tensor<si32>, tensor<si32>, tensor<si32>) -> tensor<4xsi32>
  %r1 = tarsel.range %10, %0, %m3 : (tensor<si32>, tensor<si32>, tensor<si32>) -> tensor<4xsi32>
  // CHECK: tarsel.range %{{.*}}, %{{.*}}, %{{.*}} : (tensor<si64>, tensor<si64>, tensor<si64>) -> tensor<1099511627776xsi64>
  %r2 = tarsel.range %z64, %big, %one64 : (tensor<si64>, tensor<si64>, tensor<si64>) -> tensor<1099511627776xsi64>
  // CHECK: tarsel.range %{{.*}}, %{{.*}}, %{{.*}} : (tensor<f32>, tensor<f32>, tensor<f32>) -> tensor<4xf32>
  %r3 = tarsel.range %f0, %f1, %fq : (tensor<f32>, tensor<f32>, tensor<f32>) -> tensor<4xf32>
  // A computed bound leaves the length to the declared type.
  // CHECK: tarsel.range %{{.*}}, %{{.*}}, %{{.*}} : (tensor<si32>, tensor<si32>, tensor<si32>) -> tensor<?xsi32> {tag}
  %r4 = tarsel.range %s, %10, %3 : (tensor<si32>, tensor<si32>, tensor<si32>) -> tensor<?xsi32> {tag}
  return
}
