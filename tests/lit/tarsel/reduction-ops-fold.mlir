// RUN: tarsel-opt %s -canonicalize --allow-unregistered-dialect | FileCheck %s

// A negative constant axis becomes non-negative; the old constant goes.
// CHECK-LABEL: func.func @reduce_sum_negative_axis
// CHECK-SAME: (%[[X:[^:]*]]: tensor<2x3x4xf32>)
// CHECK-NOT: dense<-1>
// CHECK: %[[AXES:.*]] = tarsel.constant dense<2> : tensor<1xsi32>
// CHECK-NOT: dense<-1>
// CHECK: tarsel.reduce_sum %[[X]], %[[AXES]] : (tensor<2x3x4xf32>, tensor<1xsi32>) -> tensor<2x3x1xf32>
func.func @reduce_sum_negative_axis(%x: tensor<2x3x4xf32>) -> tensor<2x3x1xf32> {
  %c = tarsel.constant dense<[-1]> : tensor<1xsi32>
  %0 = tarsel.reduce_sum %x, %c : (tensor<2x3x4xf32>, tensor<1xsi32>) -> tensor<2x3x1xf32>
  return %0 : tensor<2x3x1xf32>
}

// Non-negative and computed axes stay.
// CHECK-LABEL: func.func @axes_that_stay
// CHECK-SAME: (%[[X:[^:]*]]: tensor<2x3x4xf32>, %[[A:[^:]*]]: tensor<2xsi32>)
// CHECK-DAG: %[[ONE:.*]] = tarsel.constant dense<1> : tensor<1xsi32>
// CHECK-DAG: %[[TWO:.*]] = tarsel.constant dense<[0, 2]> : tensor<2xsi32>
// CHECK: tarsel.reduce_sum %[[X]], %[[ONE]]
// CHECK: tarsel.reduce_max %[[X]], %[[TWO]]
// CHECK: tarsel.reduce_min %[[X]], %[[A]]
func.func @axes_that_stay(%x: tensor<2x3x4xf32>, %a: tensor<2xsi32>)
    -> (tensor<2x1x4xf32>, tensor<1x3x1xf32>, tensor<?x?x?xf32>) {
  %one = tarsel.constant dense<[1]> : tensor<1xsi32>
  %two = tarsel.constant dense<[0, 2]> : tensor<2xsi32>
  %0 = tarsel.reduce_sum %x, %one : (tensor<2x3x4xf32>, tensor<1xsi32>) -> tensor<2x1x4xf32>
  %1 = tarsel.reduce_max %x, %two : (tensor<2x3x4xf32>, tensor<2xsi32>) -> tensor<1x3x1xf32>
  %2 = tarsel.reduce_min %x, %a : (tensor<2x3x4xf32>, tensor<2xsi32>) -> tensor<?x?x?xf32>
  return %0, %1, %2 : tensor<2x1x4xf32>, tensor<1x3x1xf32>, tensor<?x?x?xf32>
}

// Each of the eight reductions rewrites its axes; a constant that another op
// still uses stays for that op. The rewritten constant keeps its si16 type.
// CHECK-LABEL: func.func @every_reduction
// CHECK-DAG: %[[OLD:.*]] = tarsel.constant dense<[0, -1]> : tensor<2xsi16>
// CHECK-DAG: %[[NEW:.*]] = tarsel.constant dense<[0, 1]> : tensor<2xsi16>
// CHECK-DAG: %[[B:.*]] = tarsel.constant dense<1> : tensor<1xsi32>
// CHECK: tarsel.all %{{.*}}, %[[NEW]]
// CHECK: tarsel.any %{{.*}}, %[[NEW]]
// CHECK: tarsel.reduce_max %{{.*}}, %[[NEW]]
// CHECK: tarsel.reduce_mean %{{.*}}, %[[NEW]]
// CHECK: tarsel.reduce_min %{{.*}}, %[[NEW]]
// CHECK: tarsel.reduce_product %{{.*}}, %[[NEW]]
// CHECK: tarsel.reduce %{{.*}}, %[[B]], init
// CHECK: "test.keep"(%[[OLD]],
func.func @every_reduction(%b: tensor<2x3xi1>, %x: tensor<2x3xf32>, %z: tensor<f32>) {
  %c = tarsel.constant dense<[0, -1]> : tensor<2xsi16>
  %m = tarsel.constant dense<[-1]> : tensor<1xsi32>
  %0 = tarsel.all %b, %c : (tensor<2x3xi1>, tensor<2xsi16>) -> tensor<1x1xi1>
  %1 = tarsel.any %b, %c : (tensor<2x3xi1>, tensor<2xsi16>) -> tensor<1x1xi1>
  %2 = tarsel.reduce_max %x, %c : (tensor<2x3xf32>, tensor<2xsi16>) -> tensor<1x1xf32>
  %3 = tarsel.reduce_mean %x, %c : (tensor<2x3xf32>, tensor<2xsi16>) -> tensor<1x1xf32>
  %4 = tarsel.reduce_min %x, %c : (tensor<2x3xf32>, tensor<2xsi16>) -> tensor<1x1xf32>
  %5 = tarsel.reduce_product %x, %c : (tensor<2x3xf32>, tensor<2xsi16>) -> tensor<1x1xf32>
  %6 = tarsel.reduce %x, %m, init %z {
  ^bb0(%acc: tensor<f32>, %e: tensor<f32>):
    tarsel.yield %acc : tensor<f32>
  } : (tensor<2x3xf32>, tensor<1xsi32>, tensor<f32>) -> tensor<2x1xf32>
  "test.keep"(%c, %0, %1, %2, %3, %4, %5, %6) : (tensor<2xsi16>, tensor<1x1xi1>, tensor<1x1xi1>, tensor<1x1xf32>, tensor<1x1xf32>, tensor<1x1xf32>, tensor<1x1xf32>, tensor<2x1xf32>) -> ()
  return
}

// The index reductions have no canonicalization.
// CHECK-LABEL: func.func @index_reductions_stay
// CHECK: %[[K:.*]] = tarsel.constant dense<-1> : tensor<si32>
// CHECK: tarsel.argmax %{{.*}}, %[[K]]
func.func @index_reductions_stay(%x: tensor<2x3xf32>) -> tensor<2x1xui32> {
  %k = tarsel.constant dense<-1> : tensor<si32>
  %0 = tarsel.argmax %x, %k : (tensor<2x3xf32>, tensor<si32>) -> tensor<2x1xui32>
  return %0 : tensor<2x1xui32>
}
