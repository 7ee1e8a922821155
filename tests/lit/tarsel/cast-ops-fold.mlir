// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// A cast of a cast back to the first type folds to the first operand only
// when the middle type holds each of its values.

// CHECK-LABEL: func.func @exact_round_trips
// CHECK-SAME: (%[[H:[^:]*]]: tensor<4xf16>, %[[F:[^:]*]]: tensor<4xf32>, %[[U:[^:]*]]: tensor<4xui8>, %[[S:[^:]*]]: tensor<4xsi8>, %[[Z:[^:]*]]: tensor<4xcomplex<f16>>, %[[B:[^:]*]]: tensor<4xi1>)
// CHECK-NOT: tarsel.cast
// CHECK: return %[[H]], %[[F]], %[[U]], %[[S]], %[[Z]], %[[B]], %[[F]]
func.func @exact_round_trips(%h: tensor<4xf16>, %f: tensor<4xf32>, %u: tensor<4xui8>, %s: tensor<4xsi8>,
                             %z: tensor<4xcomplex<f16>>, %b: tensor<4xi1>)
    -> (tensor<4xf16>, tensor<4xf32>, tensor<4xui8>, tensor<4xsi8>, tensor<4xcomplex<f16>>, tensor<4xi1>, tensor<4xf32>) {
  %0 = tarsel.cast %h : tensor<4xf16> to tensor<4xf32>
  %1 = tarsel.cast %0 : tensor<4xf32> to tensor<4xf16>
  %2 = tarsel.cast %f : tensor<4xf32> to tensor<4xf64>
  %3 = tarsel.cast %2 : tensor<4xf64> to tensor<4xf32>
  %4 = tarsel.cast %u : tensor<4xui8> to tensor<4xsi16>
  %5 = tarsel.cast %4 : tensor<4xsi16> to tensor<4xui8>
  // Every si8 is a float16.
  %6 = tarsel.cast %s : tensor<4xsi8> to tensor<4xf16>
  %7 = tarsel.cast %6 : tensor<4xf16> to tensor<4xsi8>
  %8 = tarsel.cast %z : tensor<4xcomplex<f16>> to tensor<4xcomplex<f32>>
  %9 = tarsel.cast %8 : tensor<4xcomplex<f32>> to tensor<4xcomplex<f16>>
  %10 = tarsel.cast %b : tensor<4xi1> to tensor<4xsi8>
  %11 = tarsel.cast %10 : tensor<4xsi8> to tensor<4xi1>
  // A cast to its own type.
  %12 = tarsel.cast %f : tensor<4xf32> to tensor<4xf32>
  return %1, %3, %5, %7, %9, %11, %12
      : tensor<4xf16>, tensor<4xf32>, tensor<4xui8>, tensor<4xsi8>, tensor<4xcomplex<f16>>, tensor<4xi1>, tensor<4xf32>
}

// Each middle type loses values of the first: the chains stay.
// CHECK-LABEL: func.func @lossy_round_trips
// CHECK-COUNT-14: tarsel.cast
// CHECK: return
func.func @lossy_round_trips(%f: tensor<4xf32>, %s: tensor<4xsi8>, %h: tensor<4xf16>, %i: tensor<4xsi32>,
                             %z: tensor<4xcomplex<f32>>, %d: tensor<?xf32>, %u: tensor<4xui8>)
    -> (tensor<4xf32>, tensor<4xsi8>, tensor<4xf16>, tensor<4xsi32>, tensor<4xcomplex<f32>>, tensor<?xf32>, tensor<4xui8>) {
  // Narrower float.
  %0 = tarsel.cast %f : tensor<4xf32> to tensor<4xf16>
  %1 = tarsel.cast %0 : tensor<4xf16> to tensor<4xf32>
  // -1 saturates to 0 in ui8.
  %2 = tarsel.cast %s : tensor<4xsi8> to tensor<4xui8>
  %3 = tarsel.cast %2 : tensor<4xui8> to tensor<4xsi8>
  // bf16 has fewer mantissa bits.
  %4 = tarsel.cast %h : tensor<4xf16> to tensor<4xbf16>
  %5 = tarsel.cast %4 : tensor<4xbf16> to tensor<4xf16>
  // A float32 significand does not hold every si32.
  %6 = tarsel.cast %i : tensor<4xsi32> to tensor<4xf32>
  %7 = tarsel.cast %6 : tensor<4xf32> to tensor<4xsi32>
  // The imaginary part is lost.
  %8 = tarsel.cast %z : tensor<4xcomplex<f32>> to tensor<4xf32>
  %9 = tarsel.cast %8 : tensor<4xf32> to tensor<4xcomplex<f32>>
  // A static middle type for a dynamic first one.
  %10 = tarsel.cast %d : tensor<?xf32> to tensor<4xf64>
  %11 = tarsel.cast %10 : tensor<4xf64> to tensor<?xf32>
  // 255 does not fit si8.
  %12 = tarsel.cast %u : tensor<4xui8> to tensor<4xsi8>
  %13 = tarsel.cast %12 : tensor<4xsi8> to tensor<4xui8>
  return %1, %3, %5, %7, %9, %11, %13
      : tensor<4xf32>, tensor<4xsi8>, tensor<4xf16>, tensor<4xsi32>, tensor<4xcomplex<f32>>, tensor<?xf32>, tensor<4xui8>
}
