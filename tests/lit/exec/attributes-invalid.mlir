// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+2 {{expected ::mlir::QUIB::Compiler::Exec::CallingConventions to be one of: alloc_return, copy_return}}
// expected-error @+1 {{failed to parse EXEC_CallingConventionsAttr parameter 'value' which is to be a `::mlir::QUIB::Compiler::Exec::CallingConventions`}}
module attributes {e.cc = #exec.calling_conventions<alloc>} {}

// -----

// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse EXEC_MemoryLayout parameter 'dimsOrdering' which is to be a `::llvm::ArrayRef<int32_t>`}}
module attributes {e.l = #exec<memory_layout ordering: ()>} {}

// -----

// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse EXEC_MemoryLayout parameter 'alignments' which is to be a `::llvm::ArrayRef<int64_t>`}}
module attributes {e.l = #exec<memory_layout ordering: (0) alignments: ()>} {}

// -----

// An ordering entry must fit 32 bits.
// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse EXEC_MemoryLayout parameter 'dimsOrdering'}}
module attributes {e.l = #exec<memory_layout ordering: (4294967296)>} {}

// -----

// The groups come in their order only: the ordering is left over.
// expected-error @+1 {{memory layout group 'ordering' out of order: the groups are ordering, alignments, interleave, strides}}
module attributes {e.l = #exec<memory_layout alignments: (1) ordering: (0)>} {}

// -----

// A missing parenthesis gives the parser's token error only.
// expected-error @+1 {{expected '('}}
module attributes {e.l = #exec<memory_layout ordering: 0>} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse EXEC_SparseEncoding parameter 'compressionScheme' which is to be a `::mlir::tarsel::CompressionSchemeAttr`}}
module attributes {e.s = #exec.sparse_tensor_encoding<5 : i32, denseShape = [4]>} {}

// -----

// expected-error @+2 {{integer value too large}}
// expected-error @+1 {{failed to parse EXEC_SparseEncoding parameter 'numNonZero' which is to be a `std::optional<uint64_t>`}}
module attributes {e.s = #exec.sparse_tensor_encoding<0 : i32, numNonZero = 18446744073709551616, denseShape = [4]>} {}

// -----

// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse EXEC_SparseEncoding parameter 'posWidth' which is to be a `unsigned`}}
module attributes {e.s = #exec.sparse_tensor_encoding<0 : i32, posWidth = wide, denseShape = [4]>} {}

// -----

// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse EXEC_SparseEncoding parameter 'crdWidth' which is to be a `unsigned`}}
module attributes {e.s = #exec.sparse_tensor_encoding<0 : i32, crdWidth = , denseShape = [4]>} {}

// -----

// A block size needs at least one entry.
// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse EXEC_SparseEncoding parameter 'blockSize' which is to be a `::llvm::ArrayRef<uint64_t>`}}
module attributes {e.s = #exec.sparse_tensor_encoding<0 : i32, blockSize = [], denseShape = [4]>} {}

// -----

// expected-error @+2 {{expected integer value}}
// expected-error @+1 {{failed to parse EXEC_SparseEncoding parameter 'denseShape' which is to be a `::llvm::ArrayRef<int64_t>`}}
module attributes {e.s = #exec.sparse_tensor_encoding<0 : i32, denseShape = [?]>} {}

// -----

// The dense shape is required.
// expected-error @+1 {{expected 'denseShape'}}
module attributes {e.s = #exec.sparse_tensor_encoding<0 : i32, posWidth = 8,>} {}

// -----

// The groups come in their order only.
// expected-error @+1 {{expected 'denseShape'}}
module attributes {e.s = #exec.sparse_tensor_encoding<0 : i32, crdWidth = 8, posWidth = 8, denseShape = [4]>} {}

// -----

// expected-error @+1 {{unknown attribute `layout` in dialect `exec`}}
module attributes {e.u = #exec.layout<1>} {}
