// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s

// The types of the execution dialect print in their canonical form and read
// back to the same types, through text and bytecode.

// A named context with slot types is written once, as an alias.
// CHECK: !model_context = !exec.context<"model", i32, !exec.type<f32>>
// CHECK: !self_context = !exec.context<"self", !exec.type<!exec.context<"self">>, i64>

// CHECK-LABEL: module attributes
module attributes {
  // CHECK-SAME: e.async_future = !exec.async.future<i64>
  e.async_future = !exec.async.future<i64>,
  // CHECK-SAME: e.async_memref = !exec.async.memref<4x?xf32>
  e.async_memref = !exec.async.memref<4x?xf32>,
  // The default layout is not written.
  // CHECK-SAME: e.async_memref_identity = !exec.async.memref<4xf32>
  e.async_memref_identity = !exec.async.memref<4xf32, affine_map<(d0) -> (d0)>>,
  // CHECK-SAME: e.async_memref_space = !exec.async.memref<8xf32, "Heap">
  e.async_memref_space = !exec.async.memref<8xf32, "Heap">,
  // A layout that maps like the identity still says something and is kept.
  // CHECK-SAME: e.async_memref_sparse = !exec.async.memref<4x4xf32, #exec.sparse_tensor_encoding<0 : i32, denseShape = [4, 4]>>
  e.async_memref_sparse = !exec.async.memref<4x4xf32, #exec.sparse_tensor_encoding<0 : i32, denseShape = [4, 4]>>,
  // CHECK-SAME: e.async_memref_strided = !exec.async.memref<4x4xf32, strided<[8, 1]>, 1 : i64>
  e.async_memref_strided = !exec.async.memref<4x4xf32, strided<[8, 1]>, 1 : i64>,
  // CHECK-SAME: e.compute_stream = !exec.compute_stream
  e.compute_stream = !exec.compute_stream,
  // CHECK-SAME: e.context = !model_context
  e.context = !exec.context<"model", i32, !exec.type<f32>>,
  // A bare name keeps the body read before.
  // CHECK-SAME: e.context_bare = !model_context
  e.context_bare = !exec.context<"model">,
  // Without slot types there is no alias.
  // CHECK-SAME: e.context_empty = !exec.context<"empty">
  e.context_empty = !exec.context<"empty">,
  // The same list again is accepted.
  // CHECK-SAME: e.context_same = !model_context
  e.context_same = !exec.context<"model", i32, !exec.type<f32>>,
  // A context whose slot types name it prints that inner one by name.
  // CHECK-SAME: e.context_self = !self_context
  e.context_self = !exec.context<"self", !exec.type<!exec.context<"self">>, i64>,
  // CHECK-SAME: e.context_unnamed = !exec.context<>
  e.context_unnamed = !exec.context<>,
  // CHECK-SAME: e.meta = !exec.type<memref<4xf32>>
  e.meta = !exec.type<memref<4xf32>>,
  // CHECK-SAME: e.sparse = !exec.sparse_with_bitmask<4x8xf16, values = memref<32xf16>, bitmask = memref<4x8xui1>>
  e.sparse = !exec.sparse_with_bitmask<4x8xf16, values = memref<32xf16>, bitmask = memref<4x8xui1>>,
  // A bitmask explicitly on the heap goes with values without a memory space.
  // CHECK-SAME: e.sparse_heap = !exec.sparse_with_bitmask<4xf32, values = memref<?xf32>, bitmask = memref<4xui1, "Heap">>
  e.sparse_heap = !exec.sparse_with_bitmask<4xf32, values = memref<?xf32>, bitmask = memref<4xui1, "Heap">>,
  // Rank 0: nothing stands before the element type.
  // CHECK-SAME: e.sparse_rank0 = !exec.sparse_with_bitmask<f32, values = memref<1xf32>, bitmask = memref<ui1>>
  e.sparse_rank0 = !exec.sparse_with_bitmask<f32, values = memref<1xf32>, bitmask = memref<ui1>>,
  // CHECK-SAME: e.task = !exec.task<f32, memref<2xi8>>
  e.task = !exec.task<f32, memref<2xi8>>,
  // CHECK-SAME: e.task_empty = !exec.task<>
  e.task_empty = !exec.task<>,
  // CHECK-SAME: e.task_result = !exec.task_result<f32>
  e.task_result = !exec.task_result<f32>
} {
}
