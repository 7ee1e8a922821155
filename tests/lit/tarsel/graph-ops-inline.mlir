// RUN: tarsel-opt %s -split-input-file --inline | FileCheck %s

// An invoke of a graph without parameters is replaced by the graph's body.
// CHECK-LABEL: tarsel.graph @main
// CHECK-SAME: (%[[X:.*]]: tensor<4xf32>)
// CHECK-NOT: tarsel.invoke
// CHECK: %[[R:.*]] = tarsel.relu %[[X]]
// CHECK-NEXT: tarsel.output %[[R]] : tensor<4xf32>
tarsel.graph private @body(%x: tensor<4xf32>) -> tensor<4xf32> {
  %0 = tarsel.relu %x : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}
tarsel.graph @main(%x: tensor<4xf32>) -> tensor<4xf32> {
  %0 = tarsel.invoke @body(%x) : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}

// -----

// Marked graphs, parametric graphs and declarations stay called.
// CHECK-LABEL: tarsel.graph @main
// CHECK: tarsel.invoke @kept(
// CHECK: tarsel.invoke @ext(
// CHECK: tarsel.invoke @param<2 : i64>(
// CHECK: tarsel.invoke @decl(
// CHECK-NOT: tarsel.relu
// CHECK: tarsel.output
tarsel.graph private noinline @kept(%x: tensor<4xf32>) -> tensor<4xf32> {
  %0 = tarsel.relu %x : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}
tarsel.graph externalize @ext(%x: tensor<4xf32>) -> tensor<4xf32> {
  %0 = tarsel.relu %x : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}
tarsel.graph private @param<N: i64>(%x: tensor<4xf32>) -> tensor<4xf32> {
  %0 = tarsel.relu %x : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %0 : tensor<4xf32>
}
tarsel.graph private @decl(tensor<4xf32>) -> tensor<4xf32>
tarsel.graph @main(%x: tensor<4xf32>) -> tensor<4xf32> {
  %0 = tarsel.invoke @kept(%x) : (tensor<4xf32>) -> tensor<4xf32>
  %1 = tarsel.invoke @ext(%0) : (tensor<4xf32>) -> tensor<4xf32>
  %2 = tarsel.invoke @param<2 : i64>(%1) : (tensor<4xf32>) -> tensor<4xf32>
  %3 = tarsel.invoke @decl(%2) : (tensor<4xf32>) -> tensor<4xf32>
  tarsel.output %3 : tensor<4xf32>
}

// -----

// A body that returns a more precise type than the graph declares: the
// call's users keep the declared type through one cast.
// CHECK-LABEL: tarsel.graph @main
// CHECK-SAME: (%[[X:.*]]: tensor<4xf32>)
// CHECK-NOT: tarsel.invoke
// CHECK: %[[C:.*]] = tarsel.cast %[[X]] : tensor<4xf32> to tensor<?xf32>
// CHECK-NOT: tarsel.cast
// CHECK: tarsel.output %[[C]], %[[C]] : tensor<?xf32>, tensor<?xf32>
tarsel.graph private @widen(%x: tensor<4xf32>) -> tensor<?xf32> {
  tarsel.output %x : tensor<4xf32>
}
tarsel.graph @main(%x: tensor<4xf32>) -> (tensor<?xf32>, tensor<?xf32>) {
  %0 = tarsel.invoke @widen(%x) : (tensor<4xf32>) -> tensor<?xf32>
  tarsel.output %0, %0 : tensor<?xf32>, tensor<?xf32>
}
