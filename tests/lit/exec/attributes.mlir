// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s

// The attributes of the execution dialect print in their canonical form and
// read back to the same values, through text and bytecode.

// CHECK-LABEL: module attributes
module attributes {
  // CHECK-SAME: e.cc_alloc = #exec.calling_conventions<alloc_return>
  e.cc_alloc = #exec.calling_conventions<alloc_return>,
  // A quoted keyword reads like the bare one.
  // CHECK-SAME: e.cc_quoted = #exec.calling_conventions<copy_return>
  e.cc_quoted = #exec.calling_conventions<"copy_return">,
  // No parameter: four empty lists.
  // CHECK-SAME: e.layout_empty = #exec.memory_layout
  e.layout_empty = #exec.memory_layout,
  // Empty dimension lists equal leaving the group out.
  // CHECK-SAME: e.layout_empty_dims = #exec.memory_layout
  e.layout_empty_dims = #exec<memory_layout interleave: () strides: ()>,
  // CHECK-SAME: e.layout_full = #exec<memory_layout ordering: (0, 1) alignments: (1, 64) interleave: (1x1) strides: (?x64x1)>
  e.layout_full = #exec<memory_layout ordering: (0, 1) alignments: (1, 64) interleave: (1x1) strides: (?x64x1)>,
  // CHECK-SAME: e.layout_ordering = #exec<memory_layout ordering: (1, 0)>
  e.layout_ordering = #exec<memory_layout ordering: (1, 0)>,
  // CHECK-SAME: e.layout_strides = #exec<memory_layout ordering: (0, 1) strides: (16x?x1)>
  e.layout_strides = #exec<memory_layout ordering: (0, 1) strides: (16x?x1)>,
  // Widths at their default of 32 are not written.
  // CHECK-SAME: e.sparse_default = #exec.sparse_tensor_encoding<0 : i32, denseShape = [4, 4]>
  e.sparse_default = #exec.sparse_tensor_encoding<0 : i32, posWidth = 32, crdWidth = 32, denseShape = [4, 4]>,
  // A rank-0 dense shape is written with an empty list and reads back.
  // CHECK-SAME: e.sparse_empty_shape = #exec.sparse_tensor_encoding<2 : i32, denseShape = []>
  e.sparse_empty_shape = #exec.sparse_tensor_encoding<2 : i32, denseShape = []>,
  // CHECK-SAME: e.sparse_full = #exec.sparse_tensor_encoding<1 : i32, numNonZero = 12, posWidth = 16, crdWidth = 16, blockSize = [2, 2], denseShape = [8, 8]>
  e.sparse_full = #exec.sparse_tensor_encoding<1 : i32, numNonZero = 12, posWidth = 16, crdWidth = 16, blockSize = [2, 2], denseShape = [8, 8]>,
  // A count group without a value leaves the count absent.
  // CHECK-SAME: e.sparse_no_count = #exec.sparse_tensor_encoding<4 : i32, crdWidth = 8, denseShape = [2, 3]>
  e.sparse_no_count = #exec.sparse_tensor_encoding<4 : i32, numNonZero = , crdWidth = 8, denseShape = [2, 3]>,
  // Both layouts can be the layout of a memref.
  // CHECK-SAME: e.strided_memref = memref<4x8xf32, #exec<memory_layout ordering: (0, 1) strides: (?x8x1)>>
  e.strided_memref = memref<4x8xf32, #exec<memory_layout ordering: (0, 1) strides: (?x8x1)>>
} {
}
