// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @image_to_tensor
func.func @image_to_tensor(%a: !tarsel.image<<k32BGRA> x 1080 x 1920>,
                           %b: !tarsel.image<<k24RGB> x 2 x 4>,
                           %c: !tarsel.image<<k420YpCbCr8Planar> x 4 x 6>,
                           %d: !tarsel.image<<"L008"> x 3 x 5>) {
  // The image type is written in its short form and read in either form.
  // CHECK: tarsel.image_to_tensor %{{.*}} : <<k32BGRA> x 1080 x 1920> -> tensor<1080x1920x4xui8>
  %0 = tarsel.image_to_tensor %a : <<k32BGRA> x 1080 x 1920> -> tensor<1080x1920x4xui8>
  // CHECK: tarsel.image_to_tensor %{{.*}} : <<k24RGB> x 2 x 4> -> tensor<2x4x3xui8>
  %1 = tarsel.image_to_tensor %b : !tarsel.image<<k24RGB> x 2 x 4> -> tensor<2x4x3xui8>
  // A luma plane and two chroma planes of half height and width.
  // CHECK: tarsel.image_to_tensor {{.*}} -> tensor<36xui8>
  %2 = tarsel.image_to_tensor %c : <<k420YpCbCr8Planar> x 4 x 6> -> tensor<36xui8>
  // CHECK: tarsel.image_to_tensor {{.*}} -> tensor<15xui8> {tag}
  %3 = tarsel.image_to_tensor %d : <<"L008"> x 3 x 5> -> tensor<15xui8> {tag}
  return
}

// CHECK-LABEL: func.func @tensor_to_image
func.func @tensor_to_image(%x: tensor<7xui8>) {
  // Sizes are not related to the image's: the kernel checks them.
  // CHECK: tarsel.tensor_to_image %{{.*}} : tensor<7xui8> -> <<k24RGB> x 2 x 4>
  %0 = tarsel.tensor_to_image %x : tensor<7xui8> -> !tarsel.image<<k24RGB> x 2 x 4>
  return
}

// CHECK-LABEL: func.func @interpolate
func.func @interpolate(%x: tensor<1x3x8x8xf32>, %s: tensor<4xf32>, %shape: tensor<4xsi32>,
                       %p: tensor<4x4xsi8>, %c: tensor<5x2xf32>, %cd: tensor<5x?xf32>) {
  %o = tarsel.constant dense<[1, 3, 16, 16]> : tensor<4xsi16>
  // CHECK: tarsel.interpolate %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} {interpolation_mode = #tarsel.interpolation_mode<nearest_neighbor>} : (tensor<1x3x8x8xf32>, tensor<4xsi16>, tensor<4xf32>, tensor<4xf32>) -> tensor<1x3x16x16xf32>
  %0 = tarsel.interpolate %x, %o, %s, %s {interpolation_mode = #tarsel.interpolation_mode<nearest_neighbor>} : (tensor<1x3x8x8xf32>, tensor<4xsi16>, tensor<4xf32>, tensor<4xf32>) -> tensor<1x3x16x16xf32>
  // A computed shape lets a static declared type stand.
  // CHECK: tarsel.interpolate {{.*}} {interpolation_mode = #tarsel.interpolation_mode<linear>, tag} : {{.*}} -> tensor<1x3x4x4xf32>
  %1 = tarsel.interpolate %x, %shape, %s, %s {interpolation_mode = #tarsel.interpolation_mode<linear>, tag} : (tensor<1x3x8x8xf32>, tensor<4xsi32>, tensor<4xf32>, tensor<4xf32>) -> tensor<1x3x4x4xf32>
  // CHECK: tarsel.interpolate_coordinates %{{.*}}, %{{.*}} {interpolation_mode = #tarsel.interpolation_mode<linear>} : (tensor<4x4xsi8>, tensor<5x2xf32>) -> tensor<5xsi8>
  %2 = tarsel.interpolate_coordinates %p, %c {interpolation_mode = #tarsel.interpolation_mode<linear>} : (tensor<4x4xsi8>, tensor<5x2xf32>) -> tensor<5xsi8>
  // CHECK: tarsel.interpolate_coordinates {{.*}} : (tensor<4x4xsi8>, tensor<5x?xf32>) -> tensor<5xsi8>
  %3 = tarsel.interpolate_coordinates %p, %cd {interpolation_mode = #tarsel.interpolation_mode<nearest_neighbor>} : (tensor<4x4xsi8>, tensor<5x?xf32>) -> tensor<5xsi8>
  return
}
