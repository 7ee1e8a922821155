#pragma once
// The transpose kernel "tarsel.transpose": output[i0, …, ir−1] =
// input[j] with j[p[k]] = ik, for the permutation p of input 1 (int32,
// where a negative entry counts from the end, or uint32). Type inference
// gives the output shape inputShape[p[k]] and needs the permutation's
// value. The value phase moves the elements through a permuted view of the
// input with copyElements, which packs sub-byte types and walks large
// transpositions in cache-sized tiles.
//
// Refusals (KernelError, invalidParameters, "tarsel.transpose"), all before
// anything is written: "Expected 2 inputs, but got <n>.", "Expected 1
// output, but got <n>." (value phase), "Expected first input to be a
// tensor.", "Expected permutation to be available during type
// inference.", "Expected permutation to be int32 or uint32.", "Expected
// the permutation to have <r> entries, but it has <n>.", "The permutation
// input should contain all values between 0 and <r>." (type inference
// refuses only entries outside the rank; the value phase also repeats),
// and an output of another shape or scalar type than the transposition's.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <optional>
#include <span>

namespace TarselRuntime::Layout {

inline constexpr const char *transposeKernelName = "tarsel.transpose";

std::optional<Callable> resolveTransposeKernel(const Kernel::ResolutionContext &context);

void transposeTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                            const Kernel::ExecutionContext &context);
void transposeValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// The value phase after the permutation is read (negative entries
/// normalised): refuses what is not a permutation of 0 … r − 1 and an
/// output of another shape or scalar type, then transposes.
void transposeArray(const NDArrayRawView &input, std::span<const int64_t> permutation,
                    const NDArrayMutableRawView &output);

} // namespace TarselRuntime::Layout
