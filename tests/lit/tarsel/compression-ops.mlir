// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @lut_to_dense
func.func @lut_to_dense(%i: tensor<4x8xui4>, %l: tensor<2x1x16x2xf16>, %a: tensor<si16>,
                        %l1: tensor<2x4x16x1xf16>, %i5: tensor<4x8xui5>, %l5: tensor<1x1x7x1xsi8>) {
  %c1 = tarsel.constant dense<1> : tensor<si16>
  %cm1 = tarsel.constant dense<-1> : tensor<si16>
  %c7 = tarsel.constant dense<7> : tensor<si16>
  // CHECK: tarsel.lut_to_dense %{{.*}}, %{{.*}}, %{{.*}} : (tensor<4x8xui4>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<4x16xf16>
  %0 = tarsel.lut_to_dense %i, %l, %c1 : (tensor<4x8xui4>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<4x16xf16>
  // CHECK: tarsel.lut_to_dense {{.*}} -> tensor<4x16xf16> {tag}
  %1 = tarsel.lut_to_dense %i, %l, %cm1 : (tensor<4x8xui4>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<4x16xf16> {tag}
  // A vector size of 1 keeps the shape and leaves the axis alone.
  // CHECK: tarsel.lut_to_dense {{.*}} -> tensor<4x8xf16>
  %2 = tarsel.lut_to_dense %i, %l1, %c7 : (tensor<4x8xui4>, tensor<2x4x16x1xf16>, tensor<si16>) -> tensor<4x8xf16>
  // A computed axis leaves the output unchecked.
  // CHECK: tarsel.lut_to_dense {{.*}} -> tensor<8x8xf16>
  %3 = tarsel.lut_to_dense %i, %l, %a : (tensor<4x8xui4>, tensor<2x1x16x2xf16>, tensor<si16>) -> tensor<8x8xf16>
  return
}

// CHECK-LABEL: func.func @lut_to_sparse
func.func @lut_to_sparse(%i: tensor<4x8xui2, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 10, posWidth = 1, crdWidth = 1>>,
                         %l: tensor<1x1x4x4xf32>) {
  %c = tarsel.constant dense<-1> : tensor<si16>
  // CHECK: tarsel.lut_to_sparse_with_bitmask {{.*}} -> tensor<4x32xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 40, posWidth = 1, crdWidth = 1>>
  %0 = tarsel.lut_to_sparse_with_bitmask %i, %l, %c : (tensor<4x8xui2, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 10, posWidth = 1, crdWidth = 1>>, tensor<1x1x4x4xf32>, tensor<si16>) -> tensor<4x32xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 40, posWidth = 1, crdWidth = 1>>
  return
}

// CHECK-LABEL: func.func @sparse_conversions
func.func @sparse_conversions(%v: tensor<3xf32>, %m: tensor<2x4xui1>,
                              %s: tensor<2x4xsi4, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 3, posWidth = 1, crdWidth = 1>>) {
  // CHECK: tarsel.build_sparse_with_bitmask %{{.*}}, %{{.*}} : (tensor<3xf32>, tensor<2x4xui1>) -> tensor<2x4xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 3, posWidth = 1, crdWidth = 1>>
  %0 = tarsel.build_sparse_with_bitmask %v, %m : (tensor<3xf32>, tensor<2x4xui1>) -> tensor<2x4xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 3, posWidth = 1, crdWidth = 1>>
  // CHECK: tarsel.sparse_with_bitmask_to_dense %{{.*}} : tensor<2x4xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 3, posWidth = 1, crdWidth = 1>> -> tensor<2x4xf32>
  %1 = tarsel.sparse_with_bitmask_to_dense %0 : tensor<2x4xf32, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 3, posWidth = 1, crdWidth = 1>> -> tensor<2x4xf32>
  // Signed 4-bit elements expand; they cannot be packed by the builder.
  // CHECK: tarsel.sparse_with_bitmask_to_dense {{.*}} -> tensor<2x4xsi4>
  %2 = tarsel.sparse_with_bitmask_to_dense %s : tensor<2x4xsi4, #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 3, posWidth = 1, crdWidth = 1>> -> tensor<2x4xsi4>
  return
}
