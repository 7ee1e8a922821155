#pragma once
// The cast kernel "tarsel.cast": converts one array into an array of the
// same shape whose scalar type the program declares for the result. Type
// inference gives the output the input's shape and the declared scalar
// type; value inference converts every element by the rules of
// TarselNumerics/CastRules.h. 24 scalar types convert into each other in
// every pair; the 11 others (int3, int5, int6, int7, int128, uint1, uint3,
// uint5, uint6, uint7, uint128) convert into nothing and from nothing.
//
// The kernel exists in a fast and a reference variant that differ only in
// one early exit: the fast one returns at once when both arrays are dense
// and the input has no element, before the pair is even checked.
//
// The conversion loops read and write dense runs of elements. An input of
// any other layout (sliced, transposed, broadcast, interleaved, or not
// aligned for its element type) is copied to a dense run first; an output
// of another layout receives its elements through a dense run as well. An
// input whose bytes a dense output overlaps is copied to a dense run first
// too (unless the output is the input's own elements, same start and
// width), so every conversion gives the values of separate storage.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <optional>
#include <string>

namespace TarselRuntime::Cast {

/// The kernel's op name.
inline constexpr const char *castKernelName = "tarsel.cast";

/// The resolvers of the built-in kernel table (fast list and reference
/// list): for "tarsel.cast" exactly, the type-inference callable when the
/// symbol is a type-inference symbol, else the value-inference callable of
/// the variant; none for every other name.
std::optional<Callable> resolveCastKernelFast(const Kernel::ResolutionContext &context);
std::optional<Callable> resolveCastKernelReference(const Kernel::ResolutionContext &context);

/// Value inference of the two variants. Checks one input and one output
/// ("Expected 1 input, but got <n>.", "Expected 1 output, but got <n>."),
/// then converts input 0 into output 0. Every failure is a KernelError
/// (invalidParameters) of "tarsel.cast".
void castInferValueFast(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);
void castInferValueReference(Kernel::Inputs inputs, Kernel::Outputs outputs,
                             const Kernel::ExecutionContext &context);

/// Type inference: output 0 becomes the array type with input 0's shape
/// (dynamic extents copied), the scalar type of the declared output array
/// type, no alignments, interleave 1 and the identity ordering. Refuses
/// "Expected 1 input, but got <n>.", "Expected an NDArray input at index
/// 0." and "Expected output to be a tensor type.", in that order; nothing
/// is written on failure.
void castTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                       const Kernel::ExecutionContext &context);

/// Converts every element of `source` into `destination`, element i into
/// element i in row-major order. Refuses an unsupported pair with
/// "Casting from <s> to <d> is not supported." (the source named by its
/// element type, e.g. "Float", when it is a byte-sized integer or a
/// floating-point type and only the destination lacks a conversion; both
/// by case name otherwise), and an output that does not hold exactly the
/// input's element count, whatever its layout ("Expected the output to hold
/// <n> elements, but it holds <m>."). Nothing is written when it refuses.
/// Input and output may share storage in any way; the result is that of
/// separate storage.
void routeCast(const NDArrayRawView &source, const NDArrayMutableRawView &destination);

/// The text of the refusal of an unsupported pair.
std::string unsupportedCastMessage(ScalarType source, ScalarType destination);

} // namespace TarselRuntime::Cast
