// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// A negative constant axis becomes the positive one of the input's rank.
// CHECK-LABEL: func.func @negative_axis
func.func @negative_axis(%x: tensor<2x3x4xf32>, %r: tensor<2xsi8>) -> (tensor<4xf32>, tensor<4xf32>, tensor<4xsi8>) {
  // CHECK-DAG: %[[TWO:.*]] = tarsel.constant dense<2> : tensor<si16>
  // CHECK-DAG: %[[TWO32:.*]] = tarsel.constant dense<2> : tensor<si32>
  // CHECK-NOT: dense<-1>
  %a = tarsel.constant dense<-1> : tensor<si16>
  %b = tarsel.constant dense<-1> : tensor<si32>
  // CHECK: tarsel.symmetric_quantization_statistics %{{.*}}, %{{.*}}, %[[TWO]]
  %0 = tarsel.symmetric_quantization_statistics %x, %r, %a : (tensor<2x3x4xf32>, tensor<2xsi8>, tensor<si16>) -> tensor<4xf32>
  // CHECK: tarsel.asymmetric_quantization_statistics %{{.*}}, %{{.*}}, %[[TWO32]]
  %1:2 = tarsel.asymmetric_quantization_statistics %x, %r, %b : (tensor<2x3x4xf32>, tensor<2xsi8>, tensor<si32>) -> (tensor<4xf32>, tensor<4xsi8>)
  return %0, %1#0, %1#1 : tensor<4xf32>, tensor<4xf32>, tensor<4xsi8>
}

// A positive axis, and an axis still used elsewhere, stay.
// CHECK-LABEL: func.func @kept_axis
func.func @kept_axis(%x: tensor<2x3x4xf32>, %r: tensor<2xf32>) -> (tensor<3xf32>, tensor<si32>, tensor<4xf32>) {
  // CHECK-DAG: %[[ONE:.*]] = tarsel.constant dense<1> : tensor<si32>
  // CHECK-DAG: %[[MINUS:.*]] = tarsel.constant dense<-1> : tensor<si32>
  // CHECK-DAG: %[[TWO:.*]] = tarsel.constant dense<2> : tensor<si32>
  %a = tarsel.constant dense<1> : tensor<si32>
  %m = tarsel.constant dense<-1> : tensor<si32>
  // CHECK: tarsel.symmetric_quantization_statistics %{{.*}}, %{{.*}}, %[[ONE]]
  %0 = tarsel.symmetric_quantization_statistics %x, %r, %a : (tensor<2x3x4xf32>, tensor<2xf32>, tensor<si32>) -> tensor<3xf32>
  // CHECK: tarsel.symmetric_quantization_statistics %{{.*}}, %{{.*}}, %[[TWO]]
  %1 = tarsel.symmetric_quantization_statistics %x, %r, %m : (tensor<2x3x4xf32>, tensor<2xf32>, tensor<si32>) -> tensor<4xf32>
  // CHECK: return %{{.*}}, %[[MINUS]], %{{.*}}
  return %0, %m, %1 : tensor<3xf32>, tensor<si32>, tensor<4xf32>
}
