// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// CHECK-LABEL: func.func @shrink_of_expand
// CHECK-SAME: (%[[X:[^:]*]]: tensor<4xf32>)
// CHECK: %[[E:.*]] = tarsel.expand_dims
// CHECK: %[[S:.*]] = tarsel.shrink_dims %[[E]]
// CHECK: return %[[X]], %[[S]]
func.func @shrink_of_expand(%x: tensor<4xf32>) -> (tensor<4xf32>, tensor<1x4xf32>) {
  %a = tarsel.constant dense<0> : tensor<1xsi32>
  %b = tarsel.constant dense<[0, 1]> : tensor<2xsi32>
  %e = tarsel.expand_dims %x, %b : (tensor<4xf32>, tensor<2xsi32>) to tensor<1x1x4xf32>
  %0 = tarsel.shrink_dims %e, %b : (tensor<1x1x4xf32>, tensor<2xsi32>) to tensor<4xf32>
  // The expanded value has another type than this result: no fold.
  %1 = tarsel.shrink_dims %e, %a : (tensor<1x1x4xf32>, tensor<1xsi32>) to tensor<1x4xf32>
  return %0, %1 : tensor<4xf32>, tensor<1x4xf32>
}

// A slice whose result type is its static input type is its input, whatever
// its positions; a dynamic type without an affine-map encoding stays.
// CHECK-LABEL: func.func @slice_to_the_input_type
// CHECK-SAME: (%[[X:[^:]*]]: tensor<4xf32>, %[[D:[^:]*]]: tensor<?xf32>
// CHECK: %[[KEPT:.*]] = tarsel.slice %[[D]]
// CHECK: return %[[X]], %[[KEPT]]
func.func @slice_to_the_input_type(%x: tensor<4xf32>, %d: tensor<?xf32>, %s: tensor<1xsi32>)
    -> (tensor<4xf32>, tensor<?xf32>) {
  %0 = tarsel.slice %x, %s, %s, %s : (tensor<4xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) -> tensor<4xf32>
  %1 = tarsel.slice %d, %s, %s, %s : (tensor<?xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) -> tensor<?xf32>
  return %0, %1 : tensor<4xf32>, tensor<?xf32>
}

// CHECK-LABEL: func.func @slice_update_of_the_whole
// CHECK-SAME: (%[[X:[^:]*]]: tensor<8xf32>, %[[U:[^:]*]]: tensor<8xf32>
// CHECK: %[[KEPT:.*]] = tarsel.slice_update
// CHECK: return %[[U]], %[[KEPT]]
func.func @slice_update_of_the_whole(%x: tensor<8xf32>, %u: tensor<8xf32>, %v: tensor<2xf32>,
                                     %s: tensor<1xsi32>) -> (tensor<8xf32>, tensor<8xf32>) {
  %0 = tarsel.slice_update %x with %u at (%s, %s, %s) : (tensor<8xf32>, tensor<8xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) to tensor<8xf32>
  %1 = tarsel.slice_update %x with %v at (%s, %s, %s) : (tensor<8xf32>, tensor<2xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) to tensor<8xf32>
  return %0, %1 : tensor<8xf32>, tensor<8xf32>
}

// CHECK-LABEL: func.func @split_into_one
// CHECK-SAME: (%[[X:[^:]*]]: tensor<6x2xf32>)
// CHECK: %[[KEPT:.*]]:2 = tarsel.split
// CHECK: return %[[X]], %[[KEPT]]#0
func.func @split_into_one(%x: tensor<6x2xf32>) -> (tensor<6x2xf32>, tensor<3x2xf32>) {
  %whole = tarsel.constant dense<6> : tensor<ui32>
  %half = tarsel.constant dense<3> : tensor<ui32>
  %d = tarsel.constant dense<0> : tensor<si32>
  %0 = tarsel.split %x, %whole, %d : (tensor<6x2xf32>, tensor<ui32>, tensor<si32>) -> (tensor<6x2xf32>)
  %1:2 = tarsel.split %x, %half, %d : (tensor<6x2xf32>, tensor<ui32>, tensor<si32>) -> (tensor<3x2xf32>, tensor<3x2xf32>)
  return %0, %1#0 : tensor<6x2xf32>, tensor<3x2xf32>
}
