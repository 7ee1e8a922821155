// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @arrow_form
func.func @arrow_form(%f: tensor<2x3xf32>, %h: tensor<4xbf16>, %s: tensor<4xsi8>,
                      %u: tensor<4xui64>, %d: tensor<2x?xf64>, %r0: tensor<f32>,
                      %c: tensor<4xcomplex<f32>>, %b: tensor<8xi1>, %i: tensor<4xsi32>,
                      %q: tensor<?xf32>, %g: tensor<2x3xf16>) {
  // CHECK: tarsel.abs %{{.*}} : tensor<2x3xf32> -> tensor<2x3xf32>
  %0 = tarsel.abs %f : tensor<2x3xf32> -> tensor<2x3xf32>
  // CHECK: tarsel.abs %{{.*}} : tensor<4xsi8> -> tensor<4xsi8>
  %1 = tarsel.abs %s : tensor<4xsi8> -> tensor<4xsi8>
  // CHECK: tarsel.abs %{{.*}} : tensor<4xui64> -> tensor<4xui64>
  %2 = tarsel.abs %u : tensor<4xui64> -> tensor<4xui64>
  // Discardable attributes follow the result type.
  // CHECK: tarsel.acos %{{.*}} : tensor<4xbf16> -> tensor<4xbf16> {tag = 1 : i64}
  %3 = tarsel.acos %h : tensor<4xbf16> -> tensor<4xbf16> {tag = 1 : i64}
  // CHECK: tarsel.acosh %{{.*}} : tensor<f32> -> tensor<f32>
  %4 = tarsel.acosh %r0 : tensor<f32> -> tensor<f32>
  // CHECK: tarsel.asin %{{.*}} : tensor<2x?xf64> -> tensor<2x?xf64>
  %5 = tarsel.asin %d : tensor<2x?xf64> -> tensor<2x?xf64>
  // CHECK: tarsel.asinh %{{.*}} : tensor<2x3xf32> -> tensor<2x3xf32>
  %6 = tarsel.asinh %f : tensor<2x3xf32> -> tensor<2x3xf32>
  // A dynamic extent may stand against a static one.
  // CHECK: tarsel.atan %{{.*}} : tensor<2x3xf32> -> tensor<2x?xf32>
  %7 = tarsel.atan %f : tensor<2x3xf32> -> tensor<2x?xf32>
  // CHECK: tarsel.atanh %{{.*}} : tensor<2x?xf64> -> tensor<2x3xf64>
  %8 = tarsel.atanh %d : tensor<2x?xf64> -> tensor<2x3xf64>
  // CHECK: tarsel.cos %{{.*}} : tensor<4xcomplex<f32>> -> tensor<4xcomplex<f32>>
  %9 = tarsel.cos %c : tensor<4xcomplex<f32>> -> tensor<4xcomplex<f32>>
  // CHECK: tarsel.cosh %{{.*}} : tensor<4xbf16> -> tensor<4xbf16>
  %10 = tarsel.cosh %h : tensor<4xbf16> -> tensor<4xbf16>
  // CHECK: tarsel.erf %{{.*}} : tensor<4xbf16> -> tensor<4xbf16>
  %11 = tarsel.erf %h : tensor<4xbf16> -> tensor<4xbf16>
  // CHECK: tarsel.exp %{{.*}} : tensor<4xcomplex<f32>> -> tensor<4xcomplex<f32>>
  %12 = tarsel.exp %c : tensor<4xcomplex<f32>> -> tensor<4xcomplex<f32>>
  // CHECK: tarsel.log %{{.*}} : tensor<2x3xf32> -> tensor<2x3xf32>
  %13 = tarsel.log %f : tensor<2x3xf32> -> tensor<2x3xf32>
  // CHECK: tarsel.not %{{.*}} : tensor<8xi1> -> tensor<8xi1>
  %14 = tarsel.not %b : tensor<8xi1> -> tensor<8xi1>
  // CHECK: tarsel.rsqrt %{{.*}} : tensor<2x3xf32> -> tensor<2x3xf32>
  %15 = tarsel.rsqrt %f : tensor<2x3xf32> -> tensor<2x3xf32>
  // CHECK: tarsel.sin %{{.*}} : tensor<4xcomplex<f32>> -> tensor<4xcomplex<f32>>
  %16 = tarsel.sin %c : tensor<4xcomplex<f32>> -> tensor<4xcomplex<f32>>
  // CHECK: tarsel.sinh %{{.*}} : tensor<4xsi32> -> tensor<4xsi32>
  %17 = tarsel.sinh %i : tensor<4xsi32> -> tensor<4xsi32>
  // CHECK: tarsel.sqrt %{{.*}} : tensor<?xf32> -> tensor<4xf32>
  %18 = tarsel.sqrt %q : tensor<?xf32> -> tensor<4xf32>
  // CHECK: tarsel.tan %{{.*}} : tensor<4xcomplex<f32>> -> tensor<4xcomplex<f32>>
  %19 = tarsel.tan %c : tensor<4xcomplex<f32>> -> tensor<4xcomplex<f32>>
  // CHECK: tarsel.tanh %{{.*}} : tensor<2x3xf16> -> tensor<2x3xf16> {note = 1 : i32}
  %20 = tarsel.tanh %g : tensor<2x3xf16> -> tensor<2x3xf16> {note = 1 : i32}
  return
}

// CHECK-LABEL: func.func @result_number
func.func @result_number(%f: tensor<4xf32>) {
  // An operand may name a result by its number.
  // CHECK: %[[SQRT:.*]] = tarsel.sqrt
  // CHECK: tarsel.abs %[[SQRT]] : tensor<4xf32> -> tensor<4xf32>
  %0 = tarsel.sqrt %f : tensor<4xf32> -> tensor<4xf32>
  %1 = tarsel.abs %0#0 : tensor<4xf32> -> tensor<4xf32>
  return
}

// CHECK-LABEL: func.func @functional_form
func.func @functional_form(%f: tensor<4xf32>, %s: tensor<4xsi8>, %c: tensor<4xcomplex<f32>>,
                           %e: tensor<8xf8E4M3FN>, %u: tensor<4xui8>) {
  // CHECK: tarsel.relu %{{.*}} : (tensor<4xf32>) -> tensor<4xf32>
  %0 = tarsel.relu %f : (tensor<4xf32>) -> tensor<4xf32>
  // CHECK: tarsel.relu %{{.*}} : (tensor<4xsi8>) -> tensor<4xsi8>
  %1 = tarsel.relu %s : (tensor<4xsi8>) -> tensor<4xsi8>
  // Discardable attributes follow the keyword `attributes`.
  // CHECK: tarsel.relu %{{.*}} attributes {tag = 1 : i64} : (tensor<4xcomplex<f32>>) -> tensor<4xcomplex<f32>>
  %2 = tarsel.relu %c attributes {tag = 1 : i64} : (tensor<4xcomplex<f32>>) -> tensor<4xcomplex<f32>>
  // CHECK: tarsel.sigmoid %{{.*}} : (tensor<4xui8>) -> tensor<4xui8>
  %3 = tarsel.sigmoid %u : (tensor<4xui8>) -> tensor<4xui8>
  // CHECK: tarsel.silu %{{.*}} attributes {note = 1 : i32} : (tensor<8xf8E4M3FN>) -> tensor<8xf8E4M3FN>
  %4 = tarsel.silu %e attributes {note = 1 : i32} : (tensor<8xf8E4M3FN>) -> tensor<8xf8E4M3FN>
  return
}

// CHECK-LABEL: func.func @complex_numbers
func.func @complex_numbers(%z: tensor<2x2xcomplex<f32>>, %a: tensor<4xf32>, %h: tensor<4xcomplex<f16>>) {
  // CHECK: tarsel.real_part %{{.*}} : tensor<2x2xcomplex<f32>> -> tensor<2x2xf32>
  %0 = tarsel.real_part %z : tensor<2x2xcomplex<f32>> -> tensor<2x2xf32>
  // CHECK: tarsel.imaginary_part %{{.*}} : tensor<4xcomplex<f16>> -> tensor<4xf16>
  %1 = tarsel.imaginary_part %h : tensor<4xcomplex<f16>> -> tensor<4xf16>
  // CHECK: tarsel.create_complex %{{.*}}, %{{.*}} : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xcomplex<f32>> {tag}
  %2 = tarsel.create_complex %a, %a : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xcomplex<f32>> {tag}
  return
}

// CHECK-LABEL: func.func @gelu
func.func @gelu(%x: tensor<4xf16>, %d: tensor<4x?xf32>) {
  // The default approximation is not printed.
  // CHECK: tarsel.gelu %{{.*}} : tensor<4xf16> -> tensor<4xf16>
  %0 = tarsel.gelu %x : tensor<4xf16> -> tensor<4xf16>
  // CHECK: tarsel.gelu %{{.*}} : tensor<4xf16> -> tensor<4xf16>
  %1 = tarsel.gelu %x approximate = <none> : tensor<4xf16> -> tensor<4xf16>
  // CHECK: tarsel.gelu %{{.*}} approximate = <tanh> : tensor<4xf16> -> tensor<4xf16>
  %2 = tarsel.gelu %x approximate = <tanh> : tensor<4xf16> -> tensor<4xf16>
  // CHECK: tarsel.gelu %{{.*}} approximate = <sigmoid> : tensor<4x?xf32> -> tensor<4x8xf32> {tag = 2 : i64}
  %3 = tarsel.gelu %d approximate = <sigmoid> : tensor<4x?xf32> -> tensor<4x8xf32> {tag = 2 : i64}
  return
}

// CHECK-LABEL: func.func @generic_form
func.func @generic_form(%x: tensor<4xf16>) {
  // CHECK: tarsel.atan %{{.*}} : tensor<4xf16> -> tensor<4xf16>
  %0 = "tarsel.atan"(%x) : (tensor<4xf16>) -> tensor<4xf16>
  // CHECK: tarsel.gelu %{{.*}} approximate = <tanh> : tensor<4xf16> -> tensor<4xf16>
  %1 = "tarsel.gelu"(%x) <{approximate = #tarsel.approximate<tanh>}> : (tensor<4xf16>) -> tensor<4xf16>
  return
}

// CHECK-LABEL: func.func @round
func.func @round(%f: tensor<4xf32>, %s: tensor<2x?xsi16>, %u: tensor<ui8>) {
  // CHECK: tarsel.round %{{.*}} : tensor<4xf32> -> tensor<4xf32>
  %0 = tarsel.round %f : tensor<4xf32> -> tensor<4xf32>
  // CHECK: tarsel.round %{{.*}} : tensor<2x?xsi16> -> tensor<2x3xsi16> {note = 1 : i32}
  %1 = tarsel.round %s : tensor<2x?xsi16> -> tensor<2x3xsi16> {note = 1 : i32}
  // CHECK: tarsel.round %{{.*}} : tensor<ui8> -> tensor<ui8>
  %2 = tarsel.round %u : tensor<ui8> -> tensor<ui8>
  return
}
