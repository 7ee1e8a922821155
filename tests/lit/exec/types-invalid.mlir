// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+1 {{unknown  type `vector` in dialect `exec`}}
module attributes {e.t = !exec.vector<4xf32>} {}

// -----

// Reading a module does not change a context it has read: a list that
// differs from the body is an error.
module attributes {
  e.first = !exec.context<"model", i32>,
  // expected-error @+1 {{context "model" already has the slot types ('i32'), not ('f32')}}
  e.second = !exec.context<"model", f32>
} {}

// -----

// expected-error @+1 {{the unnamed context has no slot types}}
module attributes {e.t = !exec.context<"", i32>} {}

// -----

// expected-error @+2 {{expected string}}
// expected-error @+1 {{failed to parse Exec_ContextType parameter 'name' which is to be a `::llvm::StringRef`}}
module attributes {e.t = !exec.context<model>} {}

// -----

// expected-error @+2 {{expected non-function type}}
// expected-error @+1 {{failed to parse Exec_ContextType parameter 'types' which is to be a `::llvm::ArrayRef<mlir::Type>`}}
module attributes {e.t = !exec.context<"model", >} {}

// -----

// expected-error @+2 {{expected non-function type}}
// expected-error @+1 {{failed to parse Exec_TaskType parameter 'result_types' which is to be a `::llvm::ArrayRef<::mlir::Type>`}}
module attributes {e.t = !exec.task<f32, >} {}

// -----

// expected-error @+2 {{expected non-function type}}
// expected-error @+1 {{failed to parse Exec_MetaType parameter 'wrapped_type' which is to be a `::mlir::Type`}}
module attributes {e.t = !exec.type<>} {}

// -----

// expected-error @+2 {{expected non-function type}}
// expected-error @+1 {{failed to parse Exec_AsyncFutureType parameter 'wrapped_type' which is to be a `::mlir::Type`}}
module attributes {e.t = !exec.async.future<>} {}

// -----

// expected-error @+2 {{expected non-function type}}
// expected-error @+1 {{failed to parse Exec_TaskResultType parameter 'wrapped_type' which is to be a `::mlir::Type`}}
module attributes {e.t = !exec.task_result<>} {}

// -----

// expected-error @+2 {{invalid kind of type specified: expected builtin.memref, but found 'tensor<32xf16>'}}
// expected-error @+1 {{failed to parse Exec_SparseWithBitmaskType parameter 'values' which is to be a `::mlir::MemRefType`}}
module attributes {e.t = !exec.sparse_with_bitmask<4x8xf16, values = tensor<32xf16>, bitmask = memref<4x8xui1>>} {}

// -----

// expected-error @+1 {{value memref must be rank 1, but got rank 2}}
module attributes {e.t = !exec.sparse_with_bitmask<4x8xf16, values = memref<4x8xf16>, bitmask = memref<4x8xui1>>} {}

// -----

// expected-error @+1 {{value memref element type ('f32') must match dense element type ('f16')}}
module attributes {e.t = !exec.sparse_with_bitmask<4x8xf16, values = memref<32xf32>, bitmask = memref<4x8xui1>>} {}

// -----

// expected-error @+1 {{bitmask memref element type must be ui1, but got 'i1'}}
module attributes {e.t = !exec.sparse_with_bitmask<4x8xf16, values = memref<32xf16>, bitmask = memref<4x8xi1>>} {}

// -----

// expected-error @+1 {{bitmask shape must match dense shape}}
module attributes {e.t = !exec.sparse_with_bitmask<4x8xf16, values = memref<32xf16>, bitmask = memref<8x4xui1>>} {}

// -----

// expected-error @+1 {{memory-space attribute for "values" memref should be a StringAttr}}
module attributes {e.t = !exec.sparse_with_bitmask<4xf16, values = memref<4xf16, 1>, bitmask = memref<4xui1>>} {}

// -----

// expected-error @+1 {{value memref must have "memory-space" attribute set to "Heap" when bitmask is on "Heap"}}
module attributes {e.t = !exec.sparse_with_bitmask<4xf16, values = memref<4xf16, "GLYBuffer">, bitmask = memref<4xui1>>} {}

// -----

// expected-error @+1 {{memory-space attribute for "bitmask" memref should be a StringAttr}}
module attributes {e.t = !exec.sparse_with_bitmask<4xf16, values = memref<4xf16, "Heap">, bitmask = memref<4xui1, 2>>} {}

// -----

// expected-error @+1 {{value memref and bitmask memref must have same value for "memory-space" attribute}}
module attributes {e.t = !exec.sparse_with_bitmask<4xf16, values = memref<4xf16, "Heap">, bitmask = memref<4xui1, "Quellet">>} {}

// -----

// expected-error @+1 {{bitmask memref must have "memory-space" attribute set to "Heap" when value is on "Heap"}}
module attributes {e.t = !exec.sparse_with_bitmask<4xf16, values = memref<4xf16>, bitmask = memref<4xui1, "Quellet">>} {}
