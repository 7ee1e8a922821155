// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s -emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @encodings
// CHECK-SAME: tensor<3x10xf16, #tarselx.hw_constraints<Heap, alignments: [1x64x1], interleave: [1x1]>>
// CHECK-SAME: tensor<4x8xf32, #tarselx.hw_constraints<GLYBuffer, alignments: [1x1x4], interleave: [2x1]>>
// CHECK-SAME: tensor<?x8xf32, #tarselx.hw_constraints<Quellet, alignments: [1x1x1], interleave: [?x1]>>
// CHECK-SAME: tensor<f32, #tarselx.hw_constraints<Heap, alignments: [16], interleave: []>>
// CHECK-SAME: tensor<2x3xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [1x1], baseEncoding: (1, 0)>>
// CHECK-SAME: tensor<2x3xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [1x1], baseEncoding: (1, 0)>>
// CHECK-SAME: !tarselx.hw_constraints
func.func @encodings(
    %a: tensor<3x10xf16, #tarselx.hw_constraints<Heap, alignments: [1x64x1], interleave: [1x1]>>,
    %b: tensor<4x8xf32, #tarselx.hw_constraints<GLYBuffer, alignments: [1x1x4], interleave: [2x1]>>,
    %c: tensor<?x8xf32, #tarselx.hw_constraints<Quellet, alignments: [1x1x1], interleave: [?x1]>>,
    %d: tensor<f32, #tarselx.hw_constraints<Heap, alignments: [16], interleave: []>>,
    %e: tensor<2x3xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [1x1], baseEncoding: #tarsel<tensor_encoding(1, 0)>>>,
    %g: tensor<2x3xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [1x1], baseEncoding: (1, 0)>>,
    %f: !tarselx.hw_constraints) {
  return
}

// A backing given as a quoted string is read like the keyword; a dynamic
// extent with factor 1 passes.
// CHECK-LABEL: func.func @quoted_backing
// CHECK-SAME: tensor<?x4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [1x1]>>
func.func @quoted_backing(%a: tensor<?x4xf32, #tarselx.hw_constraints<"Heap", alignments: [1x1x1], interleave: [1x1]>>) {
  return
}

// CHECK-LABEL: func.func @image
// CHECK-SAME: attributes {constraints = #tarselx.image_constraints<ZQPixelBuffer, rowAlignmentsPerPlane: [64x64]>, other = #tarselx.image_constraints<GLYTexture, rowAlignmentsPerPlane: []>}
func.func @image() attributes {constraints = #tarselx.image_constraints<ZQPixelBuffer, rowAlignmentsPerPlane: [64x64]>, other = #tarselx.image_constraints<GLYTexture, rowAlignmentsPerPlane: []>} {
  return
}
