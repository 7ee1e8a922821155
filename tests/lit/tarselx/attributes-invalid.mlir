// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+2 {{expected one of [Quellet, GLYBuffer, Heap] for An enum corresponding to the backing type to be used for allocations., got: heap}}
// expected-error @+1 {{failed to parse LMRQX_HardwareConstraints parameter 'backing' which is to be a `AllocationTypeEnum`}}
module attributes {t.a = tensor<4xf32, #tarselx.hw_constraints<heap, alignments: [1x1], interleave: [1]>>} {}

// -----

// expected-error @+2 {{expected one of [ZQPixelBuffer, GLYTexture] for An enum corresponding to the backing type to be used for allocations of image types., got: Heap}}
// expected-error @+1 {{failed to parse LMRQX_ImageConstraints parameter 'backing' which is to be a `ImageContainerTypeEnum`}}
module attributes {t.a = #tarselx.image_constraints<Heap, rowAlignmentsPerPlane: [64]>} {}

// -----

// expected-error @+1 {{unknown attribute `hw_constraint` in dialect `tarselx`}}
module attributes {t.a = #tarselx.hw_constraint<Heap, alignments: [1], interleave: []>} {}

// -----

// expected-error @+1 {{unknown  type `constraints` in dialect `tarselx`}}
module attributes {t.a = !tarselx.constraints} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse LMRQX_HardwareConstraints parameter 'baseEncoding'}}
module attributes {t.a = #tarselx.hw_constraints<Heap, alignments: [1], interleave: [], baseEncoding: #tarsel.sparse_tensor_encoding<coo, posWidth = 16, crdWidth = 16>>} {}

// -----

// The rules of verifyEncoding, each reported when a tensor type is built.

// expected-error @+1 {{expected alignments to have (rank + 1) elements}}
module attributes {t.a = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1], interleave: [1]>>} {}

// -----

// expected-error @+1 {{expected interleave to have (rank) elements}}
module attributes {t.a = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: []>>} {}

// -----

// A dynamic alignment is refused even for a static shape.
// expected-error @+1 {{expected alignments to be statically defined}}
module attributes {t.a = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x?], interleave: [1]>>} {}

// -----

// expected-error @+1 {{dimension shape and dimension interleave factor must both be static or both be dynamic}}
module attributes {t.a = tensor<?xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [4]>>} {}

// -----

// expected-error @+1 {{interleave is only supported for a single dimension}}
module attributes {t.a = tensor<4x4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [2x2]>>} {}

// -----

// A second interleaved dimension that mixes static and dynamic reports that
// first.
// expected-error @+1 {{dimension shape and dimension interleave factor must both be static or both be dynamic}}
module attributes {t.a = tensor<4x?xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [2x2]>>} {}

// -----

// expected-error @+1 {{dimension shape 6 must be a multiple of dimension interleave factor 4}}
module attributes {t.a = tensor<6xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [4]>>} {}

// -----

// expected-error @+1 {{dimension interleave factor 4 must not be greater than dimension shape 2}}
module attributes {t.a = tensor<2xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [4]>>} {}

// -----

// expected-error @+1 {{dimension interleave factor 1 must not be greater than dimension shape 0}}
module attributes {t.a = tensor<0xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>} {}

// -----

// Factors and alignments below 1 would be divided by: refused, naming the
// dimension.
// expected-error @+1 {{interleave factor 0 of dimension 1 must be positive}}
module attributes {t.a = tensor<4x4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [1x0]>>} {}

// -----

// expected-error @+1 {{alignment 0 of dimension 0 must be positive}}
module attributes {t.a = tensor<4x4xf32, #tarselx.hw_constraints<Heap, alignments: [1x0x1], interleave: [1x1]>>} {}

// -----

// expected-error @+1 {{total size alignment 0 must be positive}}
module attributes {t.a = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [0x1], interleave: [1]>>} {}

// -----

// A size that does not fit a signed 64-bit integer would wrap negative.
// expected-error @+1 {{storage size of the tensor does not fit a signed 64-bit integer}}
module attributes {t.a = tensor<4611686018427387904x2xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x4], interleave: [1x1]>>} {}

// -----

// Aligning up past the largest value overflows too.
// expected-error @+1 {{storage size of the tensor does not fit a signed 64-bit integer}}
module attributes {t.a = tensor<3xf32, #tarselx.hw_constraints<Heap, alignments: [9223372036854775807x1], interleave: [1]>>} {}

// -----

// The base encoding is verified after the attribute's own rules.
// expected-error @+1 {{encoding dimension order should be permutation of the shape.}}
module attributes {t.a = tensor<2x3xf32, #tarselx.hw_constraints<Heap, alignments: [1x1x1], interleave: [1x1], baseEncoding: (0, 0)>>} {}
