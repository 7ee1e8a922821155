#pragma once
// Sparse-with-bitmask tensors (SharedMaskedTensor): the values present, in
// order, and one uint1 bit per position of the dense shape saying which
// positions are present.
//
//   "SparseWithBitmask.alloc"              a fresh tensor of the declared
//                                          type for output 0
//   "SparseWithBitmask.get_type"           the run-time type of input 0 (no
//                                          type inference: resolving its
//                                          type-inference symbol throws)
//   "tarsel.sparse_with_bitmask_to_dense"  the dense array: present
//                                          positions take the values in
//                                          order, absent ones all-zero bits
//                                          (+0.0 for floating types)
//
// Every failure is a KernelError of the kernel's name (invalidParameters,
// or unsupportedType for values the expansion has no element routine for),
// thrown before output 0 changes.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <optional>

namespace TarselRuntime::Sparse {

inline constexpr const char *sparseAllocName = "SparseWithBitmask.alloc";
inline constexpr const char *sparseGetTypeName = "SparseWithBitmask.get_type";
inline constexpr const char *sparseToDenseName = "tarsel.sparse_with_bitmask_to_dense";

/// The resolvers of the built-in kernel table: the two SparseWithBitmask
/// names, and tarsel.sparse_with_bitmask_to_dense (names matched exactly;
/// the type-inference phase for a type-inference symbol, the value phase
/// for every other kind).
std::optional<Callable> resolveSparseWithBitmaskKernel(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveSparseWithBitmaskToDenseKernel(const Kernel::ResolutionContext &context);

/// SparseWithBitmask.alloc. Type inference: the declared output type must
/// be a sparse-with-bitmask type ("SharedMaskedTensor.get_type has
/// non-tensor output <type>") and passes through. Value: an optional type
/// operand, which must be a sparse-with-bitmask type ("Non SparseWithBitmask
/// operand was passed to SparseWithBitmask.alloc"); the tensor is allocated
/// for the declared type ("Could not allocate SparseWithBitmask when output
/// is not SparseWithBitmask"), whose two descriptors must be resolved.
void sparseAllocTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                              const Kernel::ExecutionContext &context);
void sparseAllocInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// SparseWithBitmask.get_type: the descriptors of input 0's bitmask and
/// values (scalar type, shape and interleave of each, identity ordering);
/// the declared output type must be the type of a sparse-with-bitmask type
/// ("SparseWithBitmask.get_type has non-sparse-with-bitmask output? <type>").
void sparseGetTypeInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// tarsel.sparse_with_bitmask_to_dense. Type inference: one input of a
/// sparse-with-bitmask type, one output, which becomes the dense array of
/// the values' scalar type and the bitmask's shape. Value: refuses values
/// of int128, uint128, float8e8m0fn, float4e2m1fn and the complex types
/// (unsupportedType), an output of another scalar type or shape, and a
/// bitmask with more set bits than there are values; then writes every
/// element of the output through its layout.
void sparseToDenseTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                const Kernel::ExecutionContext &context);
void sparseToDenseInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

} // namespace TarselRuntime::Sparse
