// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @quantize
func.func @quantize(%x: tensor<8x4xf32>, %q: tensor<8x4xsi8>, %s: tensor<4xf32>, %z: tensor<4xsi8>,
                    %a: tensor<si32>, %f4: tensor<8x4xf4E2M1FN>, %m: tensor<f8E8M0FNU>,
                    %zf: tensor<f4E2M1FN>, %b: tensor<f32>) {
  // CHECK: tarsel.quantize %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<8x4xf32>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<8x4xsi8>
  %0 = tarsel.quantize %x, %s, %z, %s, %a : (tensor<8x4xf32>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<8x4xsi8>
  // CHECK: tarsel.dequantize %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} attributes {tag} : (tensor<8x4xsi8>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<8x4xf32>
  %1 = tarsel.dequantize %q, %s, %z, %s, %a attributes {tag} : (tensor<8x4xsi8>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<8x4xf32>
  // The 4-bit float and the exponent-only scale of the microscaling formats.
  // CHECK: tarsel.dequantize {{.*}} : (tensor<8x4xf4E2M1FN>, tensor<f8E8M0FNU>, tensor<f4E2M1FN>, tensor<f32>, tensor<si32>) -> tensor<8x4xf32>
  %2 = tarsel.dequantize %f4, %m, %zf, %b, %a : (tensor<8x4xf4E2M1FN>, tensor<f8E8M0FNU>, tensor<f4E2M1FN>, tensor<f32>, tensor<si32>) -> tensor<8x4xf32>
  // A per-axis scale along a constant axis, counted from the end; a zero
  // scale passes.
  %axis = tarsel.constant dense<-1> : tensor<si32>
  %cs = tarsel.constant dense<[0.0, 1.0, 2.0, 0.5]> : tensor<4xf32>
  // CHECK: tarsel.quantize {{.*}} -> tensor<8x4xsi8>
  %3 = tarsel.quantize %x, %cs, %z, %s, %axis : (tensor<8x4xf32>, tensor<4xf32>, tensor<4xsi8>, tensor<4xf32>, tensor<si32>) -> tensor<8x4xsi8>
  return
}

// CHECK-LABEL: func.func @statistics
func.func @statistics(%x: tensor<4x8xf32>, %r: tensor<2xf32>, %a: tensor<si32>, %ri: tensor<2xsi8>) {
  %c = tarsel.constant dense<-1> : tensor<si32>
  // CHECK: %scale, %zero_point = tarsel.asymmetric_quantization_statistics %{{.*}}, %{{.*}}, %{{.*}} : (tensor<4x8xf32>, tensor<2xsi8>, tensor<si32>) -> (tensor<8xf32>, tensor<8xsi8>)
  %0:2 = tarsel.asymmetric_quantization_statistics %x, %ri, %c : (tensor<4x8xf32>, tensor<2xsi8>, tensor<si32>) -> (tensor<8xf32>, tensor<8xsi8>)
  // A computed axis skips the axis checks.
  // CHECK: tarsel.symmetric_quantization_statistics %{{.*}}, %{{.*}}, %{{.*}} : (tensor<4x8xf32>, tensor<2xf32>, tensor<si32>) -> tensor<3xf32>
  %1 = tarsel.symmetric_quantization_statistics %x, %r, %a : (tensor<4x8xf32>, tensor<2xf32>, tensor<si32>) -> tensor<3xf32>
  // CHECK: tarsel.symmetric_quantization_statistics {{.*}} -> tensor<8xf32>
  %2 = tarsel.symmetric_quantization_statistics %x, %r, %c : (tensor<4x8xf32>, tensor<2xf32>, tensor<si32>) -> tensor<8xf32>
  return
}

// CHECK-LABEL: func.func @blockwise_shift_scale
func.func @blockwise_shift_scale(%x: tensor<4x32xsi4>, %s: tensor<4x1xf16>, %o1: tensor<4x1xsi4>,
                                 %f8: tensor<4x32xf8E4M3FN>, %m: tensor<4x2xf8E8M0FNU>,
                                 %o2: tensor<4x2xf16>, %dyn: tensor<4x?xsi4>) {
  // CHECK: tarsel.blockwise_shift_scale %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<4x32xsi4>, tensor<4x1xf16>, tensor<4x1xsi4>, tensor<4x1xf16>) -> tensor<4x32xf16>
  %0 = tarsel.blockwise_shift_scale %x, %s, %o1, %s : (tensor<4x32xsi4>, tensor<4x1xf16>, tensor<4x1xsi4>, tensor<4x1xf16>) -> tensor<4x32xf16>
  // Narrow floats need constant zero offsets, of either sign.
  %z1 = tarsel.constant dense<-0.0> : tensor<4x2xf8E4M3FN>
  %z2 = tarsel.constant dense<0.0> : tensor<4x2xf16>
  // CHECK: tarsel.blockwise_shift_scale {{.*}} -> tensor<4x32xf16> {tag}
  %1 = tarsel.blockwise_shift_scale %f8, %m, %z1, %z2 : (tensor<4x32xf8E4M3FN>, tensor<4x2xf8E8M0FNU>, tensor<4x2xf8E4M3FN>, tensor<4x2xf16>) -> tensor<4x32xf16> {tag}
  // An offset with a dynamic extent is compared with no other.
  // CHECK: tarsel.blockwise_shift_scale {{.*}} : (tensor<4x32xsi4>, tensor<4x2xf8E8M0FNU>, tensor<4x?xsi4>, tensor<4x2xf16>) -> tensor<4x32xf16>
  %2 = tarsel.blockwise_shift_scale %x, %m, %dyn, %o2 : (tensor<4x32xsi4>, tensor<4x2xf8E8M0FNU>, tensor<4x?xsi4>, tensor<4x2xf16>) -> tensor<4x32xf16>
  return
}
