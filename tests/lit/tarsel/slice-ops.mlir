// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @shrink_dims
func.func @shrink_dims(%x: tensor<1x4x1xf32>, %y: tensor<2x1x3xf32>, %a: tensor<1xsi32>) {
  %c = tarsel.constant dense<[0, 2]> : tensor<2xsi32>
  // CHECK: tarsel.shrink_dims %{{.*}}, %{{.*}} : (tensor<1x4x1xf32>, tensor<2xsi32>) to tensor<4xf32>
  %0 = tarsel.shrink_dims %x, %c : (tensor<1x4x1xf32>, tensor<2xsi32>) to tensor<4xf32>
  // Computed axes infer dynamic sizes, which the declared ones refine.
  // CHECK: tarsel.shrink_dims %{{.*}}, %{{.*}} : (tensor<2x1x3xf32>, tensor<1xsi32>) to tensor<2x3xf32> {tag}
  %1 = tarsel.shrink_dims %y, %a : (tensor<2x1x3xf32>, tensor<1xsi32>) to tensor<2x3xf32> {tag}
  return
}

// CHECK-LABEL: func.func @slice
func.func @slice(%x: tensor<8x6xf16>, %s: tensor<2xsi32>, %d: tensor<?x6xf16>) {
  %b = tarsel.constant dense<[0, 0]> : tensor<2xsi32>
  %e = tarsel.constant dense<[4, 6]> : tensor<2xsi32>
  %k = tarsel.constant dense<[1, 1]> : tensor<2xsi32>
  // CHECK: tarsel.slice %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<8x6xf16>, tensor<2xsi32>, tensor<2xsi32>, tensor<2xsi32>) -> tensor<4x6xf16>
  %0 = tarsel.slice %x, %b, %e, %k : (tensor<8x6xf16>, tensor<2xsi32>, tensor<2xsi32>, tensor<2xsi32>) -> tensor<4x6xf16>
  // CHECK: tarsel.slice %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<8x6xf16>, tensor<2xsi32>, tensor<2xsi32>, tensor<2xsi32>) -> tensor<?x3xf16> {tag = 1 : i32}
  %1 = tarsel.slice %x, %s, %e, %k : (tensor<8x6xf16>, tensor<2xsi32>, tensor<2xsi32>, tensor<2xsi32>) -> tensor<?x3xf16> {tag = 1 : i32}
  // CHECK: tarsel.slice %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<?x6xf16>, tensor<2xsi32>, tensor<2xsi32>, tensor<2xsi32>) -> tensor<?x6xf16>
  %2 = tarsel.slice %d, %b, %e, %k : (tensor<?x6xf16>, tensor<2xsi32>, tensor<2xsi32>, tensor<2xsi32>) -> tensor<?x6xf16>
  return
}

// CHECK-LABEL: func.func @slice_update
func.func @slice_update(%x: tensor<8x6xf32>, %u: tensor<2x6xf32>) {
  %s = tarsel.constant dense<[-2, 0]> : tensor<2xsi32>
  %e = tarsel.constant dense<[8, 6]> : tensor<2xsi32>
  %k = tarsel.constant dense<[1, 1]> : tensor<2xsi32>
  // The update is written after "with", although it is the last operand.
  // CHECK: tarsel.slice_update %{{.*}} with %{{.*}} at (%{{.*}}, %{{.*}}, %{{.*}}) : (tensor<8x6xf32>, tensor<2x6xf32>, tensor<2xsi32>, tensor<2xsi32>, tensor<2xsi32>) to tensor<8x6xf32> {tag}
  %0 = tarsel.slice_update %x with %u at (%s, %e, %k) : (tensor<8x6xf32>, tensor<2x6xf32>, tensor<2xsi32>, tensor<2xsi32>, tensor<2xsi32>) to tensor<8x6xf32> {tag}
  return
}

// The lowest start counts from the end in one step: -2^31 on 10 is 2.
// CHECK-LABEL: func.func @slice_update_lowest_start
func.func @slice_update_lowest_start(%x: tensor<10xf32>, %u: tensor<8xf32>, %v: tensor<4xf32>) {
  %s = tarsel.constant dense<-2147483648> : tensor<1xsi32>
  %e = tarsel.constant dense<10> : tensor<1xsi32>
  %k = tarsel.constant dense<1> : tensor<1xsi32>
  // CHECK: tarsel.slice_update {{.*}} : (tensor<10xf32>, tensor<8xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) to tensor<10xf32>
  %0 = tarsel.slice_update %x with %u at (%s, %e, %k) : (tensor<10xf32>, tensor<8xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) to tensor<10xf32>
  // A negative stride limits both ends to the last index: 9, 7, 5, 3.
  %b = tarsel.constant dense<9> : tensor<1xsi32>
  %f = tarsel.constant dense<2> : tensor<1xsi32>
  %g = tarsel.constant dense<-2> : tensor<1xsi32>
  // CHECK: tarsel.slice_update {{.*}} : (tensor<10xf32>, tensor<4xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) to tensor<10xf32>
  %1 = tarsel.slice_update %x with %v at (%b, %f, %g) : (tensor<10xf32>, tensor<4xf32>, tensor<1xsi32>, tensor<1xsi32>, tensor<1xsi32>) to tensor<10xf32>
  return
}

// CHECK-LABEL: func.func @split
func.func @split(%x: tensor<10x4xf32>, %y: tensor<4x6xf32>) {
  %n = tarsel.constant dense<3> : tensor<ui32>
  %d = tarsel.constant dense<0> : tensor<si32>
  %last = tarsel.constant dense<-1> : tensor<si16>
  %sections = tarsel.constant dense<[1, 0, 5]> : tensor<3xui16>
  // CHECK: tarsel.split %{{.*}}, %{{.*}}, %{{.*}} : (tensor<10x4xf32>, tensor<ui32>, tensor<si32>) -> (tensor<3x4xf32>, tensor<3x4xf32>, tensor<3x4xf32>, tensor<1x4xf32>)
  %0:4 = tarsel.split %x, %n, %d : (tensor<10x4xf32>, tensor<ui32>, tensor<si32>) -> (tensor<3x4xf32>, tensor<3x4xf32>, tensor<3x4xf32>, tensor<1x4xf32>)
  // Listed sections along the last dimension; a section may be empty.
  // CHECK: tarsel.split %{{.*}}, %{{.*}}, %{{.*}} : (tensor<4x6xf32>, tensor<3xui16>, tensor<si16>) -> (tensor<4x1xf32>, tensor<4x0xf32>, tensor<4x5xf32>) {note = 1 : i32}
  %1:3 = tarsel.split %y, %sections, %last : (tensor<4x6xf32>, tensor<3xui16>, tensor<si16>) -> (tensor<4x1xf32>, tensor<4x0xf32>, tensor<4x5xf32>) {note = 1 : i32}
  return
}
