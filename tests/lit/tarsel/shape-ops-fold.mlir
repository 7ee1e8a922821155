// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// CHECK-LABEL: func.func @concat_of_one_input
// CHECK-SAME: (%[[K:[^:]*]]: tensor<si32>, %[[A:[^:]*]]: tensor<2x3xf32>, %[[D:[^:]*]]: tensor<?x3xf32>)
// CHECK: %[[KEPT:.*]] = tarsel.concat %[[K]], %[[D]]
// CHECK: return %[[A]], %[[KEPT]]
func.func @concat_of_one_input(%k: tensor<si32>, %a: tensor<2x3xf32>, %d: tensor<?x3xf32>)
    -> (tensor<2x3xf32>, tensor<2x3xf32>) {
  %0 = tarsel.concat %k, %a : (tensor<si32>, tensor<2x3xf32>) -> tensor<2x3xf32>
  // The input's type differs in a dynamic extent.
  %1 = tarsel.concat %k, %d : (tensor<si32>, tensor<?x3xf32>) -> tensor<2x3xf32>
  return %0, %1 : tensor<2x3xf32>, tensor<2x3xf32>
}

// A scalar joined into a one-element vector gains a unit dimension.
// CHECK-LABEL: func.func @concat_of_a_scalar
// CHECK-SAME: (%[[K:[^:]*]]: tensor<si32>, %[[S:[^:]*]]: tensor<f32>)
// CHECK: %[[AXES:.*]] = tarsel.constant dense<0> : tensor<1xsi32>
// CHECK: %[[E:.*]] = tarsel.expand_dims %[[S]], %[[AXES]] : (tensor<f32>, tensor<1xsi32>) to tensor<1xf32>
// CHECK: return %[[E]]
func.func @concat_of_a_scalar(%k: tensor<si32>, %s: tensor<f32>) -> tensor<1xf32> {
  %0 = tarsel.concat %k, %s : (tensor<si32>, tensor<f32>) -> tensor<1xf32>
  return %0 : tensor<1xf32>
}

// CHECK-LABEL: func.func @concats_that_stay
// CHECK-COUNT-2: tarsel.concat
// CHECK-NOT: tarsel.expand_dims
func.func @concats_that_stay(%k: tensor<si32>, %s: tensor<f32>) -> (tensor<2xf32>, tensor<2xf32>) {
  %0 = tarsel.concat %k, %s : (tensor<si32>, tensor<f32>) -> tensor<2xf32>
  %1 = tarsel.concat %k, %s, %s : (tensor<si32>, tensor<f32>, tensor<f32>) -> tensor<2xf32>
  return %0, %1 : tensor<2xf32>, tensor<2xf32>
}

// CHECK-LABEL: func.func @reshape_to_the_input_type
// CHECK-SAME: (%[[X:[^:]*]]: tensor<2x3xf32>, %[[S:[^:]*]]: tensor<2xui32>, %[[D:[^:]*]]: tensor<?x3xf32>)
// CHECK-NEXT: return %[[X]], %[[D]], %[[D]]
func.func @reshape_to_the_input_type(%x: tensor<2x3xf32>, %s: tensor<2xui32>, %d: tensor<?x3xf32>)
    -> (tensor<2x3xf32>, tensor<?x3xf32>, tensor<?x3xf32>) {
  %0 = tarsel.reshape %x, %s : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
  // One dynamic size of the same type: the element count decides it.
  %1 = tarsel.reshape %d, %s : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x3xf32>
  %g = tarsel.get_shape %d : tensor<?x3xf32> -> tensor<2xui32>
  %2 = tarsel.reshape %d, %g : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x3xf32>
  return %0, %1, %2 : tensor<2x3xf32>, tensor<?x3xf32>, tensor<?x3xf32>
}

// A reshape of a reshape or of an expand_dims reshapes the first input.
// CHECK-LABEL: func.func @reshape_of_reshape
// CHECK-SAME: (%[[X:[^:]*]]: tensor<2x3xf32>, %[[A:[^:]*]]: tensor<1xsi32>, %[[S:[^:]*]]: tensor<2xui32>, %[[T:[^:]*]]: tensor<1xui32>)
// CHECK-DAG: tarsel.reshape %[[X]], %[[S]] : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<3x2xf32>
// CHECK-DAG: tarsel.reshape %[[X]], %[[T]] : (tensor<2x3xf32>, tensor<1xui32>) -> tensor<6xf32>
// CHECK-NOT: tarsel.expand_dims
func.func @reshape_of_reshape(%x: tensor<2x3xf32>, %a: tensor<1xsi32>, %s: tensor<2xui32>, %t: tensor<1xui32>)
    -> (tensor<3x2xf32>, tensor<6xf32>) {
  %0 = tarsel.reshape %x, %t : (tensor<2x3xf32>, tensor<1xui32>) -> tensor<6xf32>
  %1 = tarsel.reshape %0, %s : (tensor<6xf32>, tensor<2xui32>) -> tensor<3x2xf32>
  %2 = tarsel.expand_dims %x, %a : (tensor<2x3xf32>, tensor<1xsi32>) to tensor<1x2x3xf32>
  %3 = tarsel.reshape %2, %t : (tensor<1x2x3xf32>, tensor<1xui32>) -> tensor<6xf32>
  return %1, %3 : tensor<3x2xf32>, tensor<6xf32>
}

// A reshape to the input's own shape whose result type says less keeps its
// type: no fold.
// CHECK-LABEL: func.func @reshape_to_own_shape_with_other_type
// CHECK: %[[R:.*]] = tarsel.reshape
// CHECK: return %[[R]]
func.func @reshape_to_own_shape_with_other_type(%x: tensor<2x?xf32>) -> tensor<?x?xf32> {
  %g = tarsel.get_shape %x : tensor<2x?xf32> -> tensor<2xui32>
  %0 = tarsel.reshape %x, %g : (tensor<2x?xf32>, tensor<2xui32>) -> tensor<?x?xf32>
  return %0 : tensor<?x?xf32>
}
