// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// CHECK-LABEL: func.func @get_shape
// CHECK-DAG: %[[C:.*]] = tarsel.constant dense<[4, 5]> : tensor<2xui32>
// CHECK-DAG: %[[D:.*]] = tarsel.get_shape %{{.*}} : tensor<4x?xf32> -> tensor<2xui32>
// CHECK: return %[[C]], %[[D]]
func.func @get_shape(%x: tensor<4x5xf32>, %y: tensor<4x?xf32>) -> (tensor<2xui32>, tensor<2xui32>) {
  %0 = tarsel.get_shape %x : tensor<4x5xf32> -> tensor<2xui32>
  %1 = tarsel.get_shape %y : tensor<4x?xf32> -> tensor<2xui32>
  return %0, %1 : tensor<2xui32>, tensor<2xui32>
}

// CHECK-LABEL: func.func @broadcast_to_own_shape
// CHECK-SAME: (%[[X:[^:]*]]: tensor<?x3xf32>)
// CHECK-NEXT: return %[[X]]
func.func @broadcast_to_own_shape(%x: tensor<?x3xf32>) -> tensor<?x3xf32> {
  %s = tarsel.get_shape %x : tensor<?x3xf32> -> tensor<2xui32>
  %0 = tarsel.broadcast_to %x, %s : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x3xf32>
  return %0 : tensor<?x3xf32>
}

// Another element type is another value: no fold.
// CHECK-LABEL: func.func @broadcast_to_own_shape_other_elements
// CHECK-COUNT-2: tarsel.broadcast_to
func.func @broadcast_to_own_shape_other_elements(%x: tensor<2x3xf32>, %y: tensor<?x3xf32>)
    -> (tensor<2x3xf16>, tensor<?x3xf16>) {
  %s = tarsel.get_shape %x : tensor<2x3xf32> -> tensor<2xui32>
  %0 = tarsel.broadcast_to %x, %s : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf16>
  %t = tarsel.get_shape %y : tensor<?x3xf32> -> tensor<2xui32>
  %1 = tarsel.broadcast_to %y, %t : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x3xf16>
  return %0, %1 : tensor<2x3xf16>, tensor<?x3xf16>
}

// CHECK-LABEL: func.func @broadcast_to_same_static_type
// CHECK-SAME: (%[[X:[^:]*]]: tensor<2x3xf32>, %[[S:[^:]*]]: tensor<2xui32>)
// CHECK-NEXT: return %[[X]]
func.func @broadcast_to_same_static_type(%x: tensor<2x3xf32>, %s: tensor<2xui32>) -> tensor<2x3xf32> {
  %0 = tarsel.broadcast_to %x, %s : (tensor<2x3xf32>, tensor<2xui32>) -> tensor<2x3xf32>
  return %0 : tensor<2x3xf32>
}

// CHECK-LABEL: func.func @broadcast_to_unknown_shape
// CHECK: tarsel.broadcast_to
func.func @broadcast_to_unknown_shape(%x: tensor<?x3xf32>, %s: tensor<2xui32>) -> tensor<?x3xf32> {
  %0 = tarsel.broadcast_to %x, %s : (tensor<?x3xf32>, tensor<2xui32>) -> tensor<?x3xf32>
  return %0 : tensor<?x3xf32>
}

// CHECK-LABEL: func.func @broadcast_shapes_of_constants
// CHECK-DAG: %[[C:.*]] = tarsel.constant dense<[2, 3]> : tensor<2xui32>
// CHECK-DAG: %[[N:.*]] = tarsel.broadcast_shapes
// CHECK: return %[[C]], %[[N]]
func.func @broadcast_shapes_of_constants() -> (tensor<2xui32>, tensor<1xui32>) {
  %a = tarsel.constant dense<[2, 1]> : tensor<2xui32>
  %b = tarsel.constant dense<3> : tensor<1xui32>
  %0 = tarsel.broadcast_shapes %a, %b : (tensor<2xui32>, tensor<1xui32>) -> tensor<2xui32>
  // 2 against 3 does not broadcast.
  %c = tarsel.constant dense<2> : tensor<1xui32>
  %1 = tarsel.broadcast_shapes %c, %b : (tensor<1xui32>, tensor<1xui32>) -> tensor<1xui32>
  return %0, %1 : tensor<2xui32>, tensor<1xui32>
}

// CHECK-LABEL: func.func @broadcast_shapes_of_operands
// CHECK-SAME: (%[[V:[^:]*]]: tensor<2xui32>, %[[E:[^:]*]]: tensor<0xui32>, %[[Y:[^:]*]]: tensor<?x3xf32>)
// CHECK: %[[D:.*]] = tarsel.broadcast_shapes
// CHECK: return %[[V]], %[[V]], %[[V]], %[[D]]
func.func @broadcast_shapes_of_operands(%v: tensor<2xui32>, %e: tensor<0xui32>, %y: tensor<?x3xf32>)
    -> (tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>) {
  %0 = tarsel.broadcast_shapes %e, %v : (tensor<0xui32>, tensor<2xui32>) -> tensor<2xui32>
  %1 = tarsel.broadcast_shapes %v, %e : (tensor<2xui32>, tensor<0xui32>) -> tensor<2xui32>
  %2 = tarsel.broadcast_shapes %v, %v : (tensor<2xui32>, tensor<2xui32>) -> tensor<2xui32>
  // A dynamic size in the broadcast: no fold.
  %g = tarsel.get_shape %y : tensor<?x3xf32> -> tensor<2xui32>
  %c = tarsel.constant dense<3> : tensor<1xui32>
  %3 = tarsel.broadcast_shapes %g, %c : (tensor<2xui32>, tensor<1xui32>) -> tensor<2xui32>
  return %0, %1, %2, %3 : tensor<2xui32>, tensor<2xui32>, tensor<2xui32>, tensor<2xui32>
}

// CHECK-LABEL: func.func @broadcast_in_dims
// CHECK-SAME: (%[[X:[^:]*]]: tensor<4x5xf32>, %[[Y:[^:]*]]: tensor<?x5xf32>, %[[D:[^:]*]]: tensor<1xui32>, %[[A:[^:]*]]: tensor<1xsi32>)
// CHECK: %[[KEPT:.*]] = tarsel.broadcast_in_dims %[[Y]]
// CHECK: %[[GROWN:.*]] = tarsel.broadcast_in_dims %[[X]]
// CHECK: return %[[X]], %[[Y]], %[[KEPT]], %[[GROWN]]
func.func @broadcast_in_dims(%x: tensor<4x5xf32>, %y: tensor<?x5xf32>, %d: tensor<1xui32>, %a: tensor<1xsi32>)
    -> (tensor<4x5xf32>, tensor<?x5xf32>, tensor<?x5xf32>, tensor<4x7xf32>) {
  // A static input of the result's type, whatever the lists hold.
  %0 = tarsel.broadcast_in_dims %x, %d, %a : (tensor<4x5xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<4x5xf32>
  // The listed size is the input's own at axis -1.
  %five = tarsel.constant dense<5> : tensor<1xui32>
  %last = tarsel.constant dense<-1> : tensor<1xsi32>
  %1 = tarsel.broadcast_in_dims %y, %five, %last : (tensor<?x5xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<?x5xf32>
  // Another size: no fold.
  %seven = tarsel.constant dense<7> : tensor<1xui32>
  %2 = tarsel.broadcast_in_dims %y, %seven, %last : (tensor<?x5xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<?x5xf32>
  %3 = tarsel.broadcast_in_dims %x, %seven, %last : (tensor<4x5xf32>, tensor<1xui32>, tensor<1xsi32>) -> tensor<4x7xf32>
  return %0, %1, %2, %3 : tensor<4x5xf32>, tensor<?x5xf32>, tensor<?x5xf32>, tensor<4x7xf32>
}
