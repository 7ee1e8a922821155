// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @boolean_reductions
func.func @boolean_reductions(%b: tensor<2x3xi1>, %axes: tensor<1xsi32>) {
  %c = tarsel.constant dense<[-1]> : tensor<1xsi16>
  // CHECK: tarsel.all %{{.*}}, %{{.*}} : (tensor<2x3xi1>, tensor<1xsi16>) -> tensor<2x1xi1>
  %0 = tarsel.all %b, %c : (tensor<2x3xi1>, tensor<1xsi16>) -> tensor<2x1xi1>
  // CHECK: tarsel.any %{{.*}}, %{{.*}} attributes {tag = 1 : i64} : (tensor<2x3xi1>, tensor<1xsi32>) -> tensor<?x?xi1>
  %1 = tarsel.any %b, %axes attributes {tag = 1 : i64} : (tensor<2x3xi1>, tensor<1xsi32>) -> tensor<?x?xi1>
  return
}

// CHECK-LABEL: func.func @index_reductions
func.func @index_reductions(%x: tensor<2x3xf32>, %axis: tensor<si32>) {
  %c = tarsel.constant dense<1> : tensor<si32>
  // CHECK: tarsel.argmax %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<si32>) -> tensor<2x1xui32>
  %0 = tarsel.argmax %x, %c : (tensor<2x3xf32>, tensor<si32>) -> tensor<2x1xui32>
  // An explicit ui16 result stands although inference gives ui32.
  // CHECK: tarsel.argmax %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<si32>) -> tensor<2x1xui16>
  %1 = tarsel.argmax %x, %c : (tensor<2x3xf32>, tensor<si32>) -> tensor<2x1xui16>
  %low = tarsel.constant dense<-3.40282347E+38> : tensor<f32>
  %start = tarsel.constant dense<0> : tensor<ui32>
  // CHECK: tarsel.reduce_index %{{.*}}, %{{.*}}, init %{{.*}} init_index %{{.*}} {
  // CHECK-NEXT: ^bb0(%[[A:.*]]: tensor<f32>, %[[B:.*]]: tensor<f32>):
  // CHECK-NEXT: %[[G:.*]] = tarsel.greater %[[B]], %[[A]] : (tensor<f32>, tensor<f32>) -> tensor<i1>
  // CHECK-NEXT: tarsel.yield %[[G]] : tensor<i1>
  // CHECK-NEXT: } : (tensor<2x3xf32>, tensor<si32>, tensor<f32>, tensor<ui32>) -> tensor<2x1xui32> {tag = 2 : i32}
  %2 = tarsel.reduce_index %x, %c, init %low init_index %start {
  ^bb0(%a: tensor<f32>, %b: tensor<f32>):
    %g = tarsel.greater %b, %a : (tensor<f32>, tensor<f32>) -> tensor<i1>
    tarsel.yield %g : tensor<i1>
  } : (tensor<2x3xf32>, tensor<si32>, tensor<f32>, tensor<ui32>) -> tensor<2x1xui32> {tag = 2 : i32}
  return
}

// CHECK-LABEL: func.func @rule_reductions
func.func @rule_reductions(%x: tensor<2x3x4xf32>, %h: tensor<2x3x4xf16>, %i: tensor<2x3x4xsi8>,
                           %axes: tensor<?xsi32>, %f: tensor<i1>) {
  %c = tarsel.constant dense<[1]> : tensor<1xsi32>
  %two = tarsel.constant dense<[0, -1]> : tensor<2xsi32>
  // CHECK: tarsel.reduce_max %{{.*}}, %{{.*}} : (tensor<2x3x4xf32>, tensor<1xsi32>) -> tensor<2x1x4xf32>
  %0 = tarsel.reduce_max %x, %c : (tensor<2x3x4xf32>, tensor<1xsi32>) -> tensor<2x1x4xf32>
  // CHECK: tarsel.reduce_mean %{{.*}}, %{{.*}} attributes {tag = 1 : i32} : (tensor<2x3x4xf16>, tensor<2xsi32>) -> tensor<1x3x1xf16>
  %1 = tarsel.reduce_mean %h, %two attributes {tag = 1 : i32} : (tensor<2x3x4xf16>, tensor<2xsi32>) -> tensor<1x3x1xf16>
  // CHECK: tarsel.reduce_min %{{.*}}, %{{.*}} : (tensor<2x3x4xsi8>, tensor<?xsi32>) -> tensor<?x?x?xsi8>
  %2 = tarsel.reduce_min %i, %axes : (tensor<2x3x4xsi8>, tensor<?xsi32>) -> tensor<?x?x?xsi8>
  // CHECK: tarsel.reduce_product %{{.*}}, %{{.*}} : (tensor<2x3x4xf32>, tensor<1xsi32>) -> tensor<2x?x4xf32>
  %3 = tarsel.reduce_product %x, %c : (tensor<2x3x4xf32>, tensor<1xsi32>) -> tensor<2x?x4xf32>
  // CHECK: tarsel.reduce_sum %{{.*}}, %{{.*}} : (tensor<2x3x4xsi8>, tensor<2xsi32>) -> tensor<1x3x1xsi8>
  %4 = tarsel.reduce_sum %i, %two : (tensor<2x3x4xsi8>, tensor<2xsi32>) -> tensor<1x3x1xsi8>
  // The norm's result rank is not checked.
  // CHECK: tarsel.decomposable.reduce_l2_norm %{{.*}}, %{{.*}}, %{{.*}} : (tensor<2x3x4xf32>, tensor<1xsi32>, tensor<i1>) -> tensor<2xf32>
  %5 = tarsel.decomposable.reduce_l2_norm %x, %c, %f : (tensor<2x3x4xf32>, tensor<1xsi32>, tensor<i1>) -> tensor<2xf32>
  return
}

// CHECK-LABEL: func.func @region_reduction
func.func @region_reduction(%x: tensor<4x5xf32>, %axes: tensor<1xsi32>) {
  %zero = tarsel.constant dense<0.0> : tensor<f64>
  // A wider accumulator; the result keeps the input's element type.
  // CHECK: tarsel.reduce %{{.*}}, %{{.*}}, init %{{.*}} {
  // CHECK-NEXT: ^bb0(%[[ACC:.*]]: tensor<f64>, %[[E:.*]]: tensor<f32>):
  // CHECK-NEXT: tarsel.yield %[[ACC]] : tensor<f64>
  // CHECK-NEXT: } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f64>) -> tensor<4x1xf32>
  %0 = tarsel.reduce %x, %axes, init %zero {
  ^bb0(%acc: tensor<f64>, %e: tensor<f32>):
    tarsel.yield %acc : tensor<f64>
  } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f64>) -> tensor<4x1xf32>
  // A block that does not end in a terminator gets an operand-less yield,
  // which the printer leaves out.
  // CHECK: tarsel.reduce %{{.*}}, %{{.*}}, init %{{.*}} {
  // CHECK-NEXT: ^bb0(%{{.*}}: tensor<f64>, %{{.*}}: tensor<f32>):
  // CHECK-NEXT: tarsel.constant dense<1.000000e+00> : tensor<f64>
  // CHECK-NEXT: } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f64>) -> tensor<4xf32>
  %1 = tarsel.reduce %x, %axes, init %zero {
  ^bb0(%acc: tensor<f64>, %e: tensor<f32>):
    %one = tarsel.constant dense<1.0> : tensor<f64>
  } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f64>) -> tensor<4xf32>
  // An empty region gets a block holding only the implicit yield.
  // CHECK: tarsel.reduce %{{.*}}, %{{.*}}, init %{{.*}} {
  // CHECK-NEXT: } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f64>) -> tensor<?x?xf32>
  %2 = tarsel.reduce %x, %axes, init %zero {
  } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f64>) -> tensor<?x?xf32>
  return
}
