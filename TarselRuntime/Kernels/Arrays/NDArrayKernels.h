#pragma once
// The array built-ins through which a compiled program gets its storage at
// run time. They are not model-dialect ops: the lowering emits calls to
// them by these names.
//
//   "NDArray.alloc"        a fresh array of the declared output type; with a
//                          type operand (from NDArray.get_type), of that
//                          type's shape and the declared scalar type, layout
//                          and ordering
//   "NDArray.alloc_view"   an array sharing input 0's storage, a byte offset
//                          (scalar input 1) further on, laid out by the
//                          declared type
//   "NDArray.alloc_const"  an array over the program's constant data (a data
//                          segment operand), without copying; its storage is
//                          read-only, so a kernel that writes the array
//                          writes a private copy and the constant data stays
//                          as it is
//   "NDArray.copy"         the bytes input 0 spans, moved to the start of
//                          output 0's storage in one block
//   "NDArray.load"         the element of a rank-0 array as a scalar
//   "NDArray.get_type"     the type of input 0 at run time: its shape with
//                          the declared scalar type, layout and ordering
//
// Type inference passes the declared output type through for the first
// four; NDArray.load and NDArray.get_type have none, and resolving their
// type-inference symbol throws, which stops loading the program. Every
// failure is a KernelError (invalidParameters unless stated) of the
// kernel's name, thrown before output 0 changes.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <optional>

namespace TarselRuntime::Arrays {

inline constexpr const char *ndArrayAllocName = "NDArray.alloc";
inline constexpr const char *ndArrayAllocViewName = "NDArray.alloc_view";
inline constexpr const char *ndArrayAllocConstName = "NDArray.alloc_const";
inline constexpr const char *ndArrayCopyName = "NDArray.copy";
inline constexpr const char *ndArrayLoadName = "NDArray.load";
inline constexpr const char *ndArrayGetTypeName = "NDArray.get_type";

/// The resolver of the built-in kernel table for the six names (matched
/// exactly): the type-inference phase for a type-inference symbol, the value
/// phase for every other kind, none for other names. The type-inference
/// symbol of NDArray.get_type or NDArray.load throws KernelError
/// "<name> does not support type inference".
std::optional<Callable> resolveNDArrayKernel(const Kernel::ResolutionContext &context);

/// Type inference of alloc, alloc_view, alloc_const and copy: the declared
/// output type must be an array type ("<name> has non-tensor output? <type>";
/// for NDArray.alloc without a message) and becomes output 0's type
/// unchanged; the inputs are not looked at.
void declaredArrayTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                const Kernel::ExecutionContext &context);

/// The value phases.
void allocInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);
void allocViewInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);
void allocConstInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);
void copyInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);
void loadInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);
void getTypeInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

} // namespace TarselRuntime::Arrays
