// RUN: tarsel-opt --allow-unregistered-dialect %s | FileCheck %s
// RUN: tarsel-opt --allow-unregistered-dialect %s | tarsel-opt --allow-unregistered-dialect | FileCheck %s
// RUN: tarsel-opt --allow-unregistered-dialect %s --emit-bytecode | tarsel-opt --allow-unregistered-dialect | FileCheck %s

// CHECK-LABEL: func.func @plain
func.func @plain() {
  %a0 = "test.source"() : () -> tensor<2x3xf32>
  // CHECK: tarsel.add %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x3xf32> {note = 1 : i32}
  %r0 = tarsel.add %a0, %a0 : (tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x3xf32> {note = 1 : i32}
  %a1 = "test.source"() : () -> tensor<2x3xi1>
  // CHECK: tarsel.and %{{.*}}, %{{.*}} : (tensor<2x3xi1>, tensor<2x3xi1>) -> tensor<2x3xi1> {note = 1 : i32}
  %r1 = tarsel.and %a1, %a1 : (tensor<2x3xi1>, tensor<2x3xi1>) -> tensor<2x3xi1> {note = 1 : i32}
  %a2 = "test.source"() : () -> tensor<2x3xsi32>
  // CHECK: tarsel.bitwise_and %{{.*}}, %{{.*}} : (tensor<2x3xsi32>, tensor<2x3xsi32>) -> tensor<2x3xsi32> {note = 1 : i32}
  %r2 = tarsel.bitwise_and %a2, %a2 : (tensor<2x3xsi32>, tensor<2x3xsi32>) -> tensor<2x3xsi32> {note = 1 : i32}
  %a3 = "test.source"() : () -> tensor<2x3xui8>
  // CHECK: tarsel.bitwise_or %{{.*}}, %{{.*}} : (tensor<2x3xui8>, tensor<2x3xui8>) -> tensor<2x3xui8> {note = 1 : i32}
  %r3 = tarsel.bitwise_or %a3, %a3 : (tensor<2x3xui8>, tensor<2x3xui8>) -> tensor<2x3xui8> {note = 1 : i32}
  %a4 = "test.source"() : () -> tensor<2x3xi1>
  // CHECK: tarsel.bitwise_xor %{{.*}}, %{{.*}} : (tensor<2x3xi1>, tensor<2x3xi1>) -> tensor<2x3xi1> {note = 1 : i32}
  %r4 = tarsel.bitwise_xor %a4, %a4 : (tensor<2x3xi1>, tensor<2x3xi1>) -> tensor<2x3xi1> {note = 1 : i32}
  %a5 = "test.source"() : () -> tensor<2x3xf16>
  // CHECK: tarsel.divide %{{.*}}, %{{.*}} : (tensor<2x3xf16>, tensor<2x3xf16>) -> tensor<2x3xf16> {note = 1 : i32}
  %r5 = tarsel.divide %a5, %a5 : (tensor<2x3xf16>, tensor<2x3xf16>) -> tensor<2x3xf16> {note = 1 : i32}
  %a6 = "test.source"() : () -> tensor<2x3xsi32>
  // CHECK: tarsel.equal %{{.*}}, %{{.*}} : (tensor<2x3xsi32>, tensor<2x3xsi32>) -> tensor<2x3xi1> {note = 1 : i32}
  %r6 = tarsel.equal %a6, %a6 : (tensor<2x3xsi32>, tensor<2x3xsi32>) -> tensor<2x3xi1> {note = 1 : i32}
  %a7 = "test.source"() : () -> tensor<2x3xsi16>
  // CHECK: tarsel.floor_divide %{{.*}}, %{{.*}} : (tensor<2x3xsi16>, tensor<2x3xsi16>) -> tensor<2x3xsi16> {note = 1 : i32}
  %r7 = tarsel.floor_divide %a7, %a7 : (tensor<2x3xsi16>, tensor<2x3xsi16>) -> tensor<2x3xsi16> {note = 1 : i32}
  %a8 = "test.source"() : () -> tensor<2x3xbf16>
  // CHECK: tarsel.greater %{{.*}}, %{{.*}} : (tensor<2x3xbf16>, tensor<2x3xbf16>) -> tensor<2x3xi1> {note = 1 : i32}
  %r8 = tarsel.greater %a8, %a8 : (tensor<2x3xbf16>, tensor<2x3xbf16>) -> tensor<2x3xi1> {note = 1 : i32}
  %a9 = "test.source"() : () -> tensor<2x3xf32>
  // CHECK: tarsel.maximum %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x3xf32> {note = 1 : i32}
  %r9 = tarsel.maximum %a9, %a9 : (tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x3xf32> {note = 1 : i32}
  %a10 = "test.source"() : () -> tensor<2x3xui32>
  // CHECK: tarsel.minimum %{{.*}}, %{{.*}} : (tensor<2x3xui32>, tensor<2x3xui32>) -> tensor<2x3xui32> {note = 1 : i32}
  %r10 = tarsel.minimum %a10, %a10 : (tensor<2x3xui32>, tensor<2x3xui32>) -> tensor<2x3xui32> {note = 1 : i32}
  %a11 = "test.source"() : () -> tensor<2x3xf64>
  // CHECK: tarsel.modulo %{{.*}}, %{{.*}} : (tensor<2x3xf64>, tensor<2x3xf64>) -> tensor<2x3xf64> {note = 1 : i32}
  %r11 = tarsel.modulo %a11, %a11 : (tensor<2x3xf64>, tensor<2x3xf64>) -> tensor<2x3xf64> {note = 1 : i32}
  %a12 = "test.source"() : () -> tensor<2x3xcomplex<f32>>
  // CHECK: tarsel.mul %{{.*}}, %{{.*}} : (tensor<2x3xcomplex<f32>>, tensor<2x3xcomplex<f32>>) -> tensor<2x3xcomplex<f32>> {note = 1 : i32}
  %r12 = tarsel.mul %a12, %a12 : (tensor<2x3xcomplex<f32>>, tensor<2x3xcomplex<f32>>) -> tensor<2x3xcomplex<f32>> {note = 1 : i32}
  %a13 = "test.source"() : () -> tensor<2x3xf32>
  // CHECK: tarsel.not_equal %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x3xi1> {note = 1 : i32}
  %r13 = tarsel.not_equal %a13, %a13 : (tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x3xi1> {note = 1 : i32}
  %a14 = "test.source"() : () -> tensor<2x3xi1>
  // CHECK: tarsel.or %{{.*}}, %{{.*}} : (tensor<2x3xi1>, tensor<2x3xi1>) -> tensor<2x3xi1> {note = 1 : i32}
  %r14 = tarsel.or %a14, %a14 : (tensor<2x3xi1>, tensor<2x3xi1>) -> tensor<2x3xi1> {note = 1 : i32}
  %a15 = "test.source"() : () -> tensor<2x3xf32>
  // CHECK: tarsel.pow %{{.*}}, %{{.*}} : (tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x3xf32> {note = 1 : i32}
  %r15 = tarsel.pow %a15, %a15 : (tensor<2x3xf32>, tensor<2x3xf32>) -> tensor<2x3xf32> {note = 1 : i32}
  %a16 = "test.source"() : () -> tensor<2x3xsi64>
  // CHECK: tarsel.sub %{{.*}}, %{{.*}} : (tensor<2x3xsi64>, tensor<2x3xsi64>) -> tensor<2x3xsi64> {note = 1 : i32}
  %r16 = tarsel.sub %a16, %a16 : (tensor<2x3xsi64>, tensor<2x3xsi64>) -> tensor<2x3xsi64> {note = 1 : i32}
  %a17 = "test.source"() : () -> tensor<2x3xi1>
  // CHECK: tarsel.xor %{{.*}}, %{{.*}} : (tensor<2x3xi1>, tensor<2x3xi1>) -> tensor<2x3xi1> {note = 1 : i32}
  %r17 = tarsel.xor %a17, %a17 : (tensor<2x3xi1>, tensor<2x3xi1>) -> tensor<2x3xi1> {note = 1 : i32}
  %m0 = "test.source"() : () -> tensor<4x2x3xf32>
  %m1 = "test.source"() : () -> tensor<4x3x5xf32>
  // CHECK: tarsel.batch_matmul %{{.*}}, %{{.*}} : (tensor<4x2x3xf32>, tensor<4x3x5xf32>) -> tensor<4x2x5xf32>
  %mm = tarsel.batch_matmul %m0, %m1 : (tensor<4x2x3xf32>, tensor<4x3x5xf32>) -> tensor<4x2x5xf32>
  %c = "test.source"() : () -> tensor<4xi1>
  %v = "test.source"() : () -> tensor<4xf32>
  // CHECK: tarsel.where %{{.*}}, %{{.*}}, %{{.*}} : (tensor<4xi1>, tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>
  %w = tarsel.where %c, %v, %v : (tensor<4xi1>, tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>
  return
}

// CHECK-LABEL: func.func @broadcasting
func.func @broadcasting() {
  %a0 = "test.source"() : () -> tensor<4x1xf32>
  %b0 = "test.source"() : () -> tensor<3xf32>
  // CHECK: tarsel.decomposable.broadcasting_add %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xf32>, tensor<3xf32>) -> tensor<4x3xf32>
  %r0 = tarsel.decomposable.broadcasting_add %a0, %b0 attributes {note = 2 : i32} : (tensor<4x1xf32>, tensor<3xf32>) -> tensor<4x3xf32>
  %a1 = "test.source"() : () -> tensor<4x1xi1>
  %b1 = "test.source"() : () -> tensor<3xi1>
  // CHECK: tarsel.decomposable.broadcasting_and %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xi1>, tensor<3xi1>) -> tensor<4x3xi1>
  %r1 = tarsel.decomposable.broadcasting_and %a1, %b1 attributes {note = 2 : i32} : (tensor<4x1xi1>, tensor<3xi1>) -> tensor<4x3xi1>
  %a2 = "test.source"() : () -> tensor<4x1xsi32>
  %b2 = "test.source"() : () -> tensor<3xsi32>
  // CHECK: tarsel.decomposable.broadcasting_bitwise_and %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xsi32>, tensor<3xsi32>) -> tensor<4x3xsi32>
  %r2 = tarsel.decomposable.broadcasting_bitwise_and %a2, %b2 attributes {note = 2 : i32} : (tensor<4x1xsi32>, tensor<3xsi32>) -> tensor<4x3xsi32>
  %a3 = "test.source"() : () -> tensor<4x1xui8>
  %b3 = "test.source"() : () -> tensor<3xui8>
  // CHECK: tarsel.decomposable.broadcasting_bitwise_or %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xui8>, tensor<3xui8>) -> tensor<4x3xui8>
  %r3 = tarsel.decomposable.broadcasting_bitwise_or %a3, %b3 attributes {note = 2 : i32} : (tensor<4x1xui8>, tensor<3xui8>) -> tensor<4x3xui8>
  %a4 = "test.source"() : () -> tensor<4x1xi1>
  %b4 = "test.source"() : () -> tensor<3xi1>
  // CHECK: tarsel.decomposable.broadcasting_bitwise_xor %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xi1>, tensor<3xi1>) -> tensor<4x3xi1>
  %r4 = tarsel.decomposable.broadcasting_bitwise_xor %a4, %b4 attributes {note = 2 : i32} : (tensor<4x1xi1>, tensor<3xi1>) -> tensor<4x3xi1>
  %a5 = "test.source"() : () -> tensor<4x1xf16>
  %b5 = "test.source"() : () -> tensor<3xf16>
  // CHECK: tarsel.decomposable.broadcasting_divide %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xf16>, tensor<3xf16>) -> tensor<4x3xf16>
  %r5 = tarsel.decomposable.broadcasting_divide %a5, %b5 attributes {note = 2 : i32} : (tensor<4x1xf16>, tensor<3xf16>) -> tensor<4x3xf16>
  %a6 = "test.source"() : () -> tensor<4x1xsi32>
  %b6 = "test.source"() : () -> tensor<3xsi32>
  // CHECK: tarsel.decomposable.broadcasting_equal %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xsi32>, tensor<3xsi32>) -> tensor<4x3xi1>
  %r6 = tarsel.decomposable.broadcasting_equal %a6, %b6 attributes {note = 2 : i32} : (tensor<4x1xsi32>, tensor<3xsi32>) -> tensor<4x3xi1>
  %a7 = "test.source"() : () -> tensor<4x1xsi16>
  %b7 = "test.source"() : () -> tensor<3xsi16>
  // CHECK: tarsel.decomposable.broadcasting_floor_divide %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xsi16>, tensor<3xsi16>) -> tensor<4x3xsi16>
  %r7 = tarsel.decomposable.broadcasting_floor_divide %a7, %b7 attributes {note = 2 : i32} : (tensor<4x1xsi16>, tensor<3xsi16>) -> tensor<4x3xsi16>
  %a8 = "test.source"() : () -> tensor<4x1xbf16>
  %b8 = "test.source"() : () -> tensor<3xbf16>
  // CHECK: tarsel.decomposable.broadcasting_greater %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xbf16>, tensor<3xbf16>) -> tensor<4x3xi1>
  %r8 = tarsel.decomposable.broadcasting_greater %a8, %b8 attributes {note = 2 : i32} : (tensor<4x1xbf16>, tensor<3xbf16>) -> tensor<4x3xi1>
  %a9 = "test.source"() : () -> tensor<4x1xf32>
  %b9 = "test.source"() : () -> tensor<3xf32>
  // CHECK: tarsel.decomposable.broadcasting_maximum %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xf32>, tensor<3xf32>) -> tensor<4x3xf32>
  %r9 = tarsel.decomposable.broadcasting_maximum %a9, %b9 attributes {note = 2 : i32} : (tensor<4x1xf32>, tensor<3xf32>) -> tensor<4x3xf32>
  %a10 = "test.source"() : () -> tensor<4x1xui32>
  %b10 = "test.source"() : () -> tensor<3xui32>
  // CHECK: tarsel.decomposable.broadcasting_minimum %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xui32>, tensor<3xui32>) -> tensor<4x3xui32>
  %r10 = tarsel.decomposable.broadcasting_minimum %a10, %b10 attributes {note = 2 : i32} : (tensor<4x1xui32>, tensor<3xui32>) -> tensor<4x3xui32>
  %a11 = "test.source"() : () -> tensor<4x1xf64>
  %b11 = "test.source"() : () -> tensor<3xf64>
  // CHECK: tarsel.decomposable.broadcasting_modulo %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xf64>, tensor<3xf64>) -> tensor<4x3xf64>
  %r11 = tarsel.decomposable.broadcasting_modulo %a11, %b11 attributes {note = 2 : i32} : (tensor<4x1xf64>, tensor<3xf64>) -> tensor<4x3xf64>
  %a12 = "test.source"() : () -> tensor<4x1xcomplex<f32>>
  %b12 = "test.source"() : () -> tensor<3xcomplex<f32>>
  // CHECK: tarsel.decomposable.broadcasting_mul %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xcomplex<f32>>, tensor<3xcomplex<f32>>) -> tensor<4x3xcomplex<f32>>
  %r12 = tarsel.decomposable.broadcasting_mul %a12, %b12 attributes {note = 2 : i32} : (tensor<4x1xcomplex<f32>>, tensor<3xcomplex<f32>>) -> tensor<4x3xcomplex<f32>>
  %a13 = "test.source"() : () -> tensor<4x1xf32>
  %b13 = "test.source"() : () -> tensor<3xf32>
  // CHECK: tarsel.decomposable.broadcasting_not_equal %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xf32>, tensor<3xf32>) -> tensor<4x3xi1>
  %r13 = tarsel.decomposable.broadcasting_not_equal %a13, %b13 attributes {note = 2 : i32} : (tensor<4x1xf32>, tensor<3xf32>) -> tensor<4x3xi1>
  %a14 = "test.source"() : () -> tensor<4x1xi1>
  %b14 = "test.source"() : () -> tensor<3xi1>
  // CHECK: tarsel.decomposable.broadcasting_or %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xi1>, tensor<3xi1>) -> tensor<4x3xi1>
  %r14 = tarsel.decomposable.broadcasting_or %a14, %b14 attributes {note = 2 : i32} : (tensor<4x1xi1>, tensor<3xi1>) -> tensor<4x3xi1>
  %a15 = "test.source"() : () -> tensor<4x1xf32>
  %b15 = "test.source"() : () -> tensor<3xf32>
  // CHECK: tarsel.decomposable.broadcasting_pow %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xf32>, tensor<3xf32>) -> tensor<4x3xf32>
  %r15 = tarsel.decomposable.broadcasting_pow %a15, %b15 attributes {note = 2 : i32} : (tensor<4x1xf32>, tensor<3xf32>) -> tensor<4x3xf32>
  %a16 = "test.source"() : () -> tensor<4x1xsi64>
  %b16 = "test.source"() : () -> tensor<3xsi64>
  // CHECK: tarsel.decomposable.broadcasting_sub %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xsi64>, tensor<3xsi64>) -> tensor<4x3xsi64>
  %r16 = tarsel.decomposable.broadcasting_sub %a16, %b16 attributes {note = 2 : i32} : (tensor<4x1xsi64>, tensor<3xsi64>) -> tensor<4x3xsi64>
  %a17 = "test.source"() : () -> tensor<4x1xi1>
  %b17 = "test.source"() : () -> tensor<3xi1>
  // CHECK: tarsel.decomposable.broadcasting_xor %{{.*}}, %{{.*}} attributes {note = 2 : i32} : (tensor<4x1xi1>, tensor<3xi1>) -> tensor<4x3xi1>
  %r17 = tarsel.decomposable.broadcasting_xor %a17, %b17 attributes {note = 2 : i32} : (tensor<4x1xi1>, tensor<3xi1>) -> tensor<4x3xi1>
  %m0 = "test.source"() : () -> tensor<3x4xf32>
  %m1 = "test.source"() : () -> tensor<6x2x4x5xf32>
  // CHECK: tarsel.decomposable.broadcasting_batch_matmul %{{.*}}, %{{.*}} : (tensor<3x4xf32>, tensor<6x2x4x5xf32>) -> tensor<6x2x3x5xf32>
  %mm = tarsel.decomposable.broadcasting_batch_matmul %m0, %m1 : (tensor<3x4xf32>, tensor<6x2x4x5xf32>) -> tensor<6x2x3x5xf32>
  %c = "test.source"() : () -> tensor<1x3xi1>
  %a = "test.source"() : () -> tensor<2x1xf32>
  %b = "test.source"() : () -> tensor<3xf32>
  // CHECK: tarsel.decomposable.broadcasting_where %{{.*}}, %{{.*}}, %{{.*}} : (tensor<1x3xi1>, tensor<2x1xf32>, tensor<3xf32>) -> tensor<2x3xf32>
  %w = tarsel.decomposable.broadcasting_where %c, %a, %b : (tensor<1x3xi1>, tensor<2x1xf32>, tensor<3xf32>) -> tensor<2x3xf32>
  return
}
