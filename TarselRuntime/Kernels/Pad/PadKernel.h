#pragma once
// The pad kernel "tarsel.pad": widens an array along every dimension by an
// amount before and an amount after its elements (a negative amount removes
// elements) and fills the new positions by one of five modes.
//
// Inputs: 0 the array (any rank, 18 element types: bool, the 8- to 64-bit
// integers, float8e5m2, float8e4m3fn, float16, bfloat16, float32, float64
// and the three complex types); 1 the padding amounts, 2 × rank integers of
// type (u)int16 or (u)int32, known at type inference; 2 the constant (first
// element, constant mode only). Attribute `padding_mode`, an enumeration.
//
// Every refusal is a KernelError (invalidParameters) of "tarsel.pad", made
// before anything is written.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/Scalar.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelDescriptor.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernels/Pad/PadLoops.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace TarselRuntime::Pad {

inline constexpr const char *padKernelName = "tarsel.pad";

/// For "tarsel.pad" exactly: type inference for a type-inference symbol,
/// value inference for every other; none for other names.
std::optional<Callable> resolvePadKernel(const Kernel::ResolutionContext &context);

/// Output 0 becomes the dense array type of input 0's scalar type and the
/// padded shape. Refuses, in order: "Expected tensor input at index 0.",
/// "Expected padding to be available during type inference (param
/// intent).", the checks of checkPaddingAmounts, and a padded extent
/// below 0 ("Padding gives dimension <d> the negative extent <e>.").
void padTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &context);

/// Pads input 0 into output 0 by the padding amounts in input 1 and the mode
/// attribute. Refuses the mode (readPaddingMode), the padding amounts, the constant
/// (constant mode: "Expected the padding constant to have scalar type <s>,
/// but it has <t>." and "Expected the padding constant to hold an
/// element."), and what padDispatch refuses.
void padValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &context);

/// Refuses padding amounts that is not one-dimensional with 2 × rank entries
/// ("Expected padding to be a 1D tensor of size 2 * input.rank"), then one
/// of another type ("Expected padding to be (u)int16 or (u)int32 type").
void checkPaddingAmounts(const NDArrayRawView &amounts, int64_t rank);

/// The padding amounts, sign- or zero-extended by its type.
std::vector<int64_t> readPaddingAmounts(const NDArrayRawView &amounts);

/// The `padding_mode` attribute: "Expected pad mode to be specified as
/// attr" when absent or not an enumeration, "Unknown padding mode <v>" for
/// a value outside 0 … 4.
PaddingMode readPaddingMode(const AttributeProvider &attributes);

/// Extent d + pads[2d] + pads[2d + 1] per dimension; a dynamic (negative)
/// input extent stays dynamic (-1).
std::vector<int64_t> paddedShape(std::span<const int64_t> shape, std::span<const int64_t> pads);
NDArrayDescriptor padOutputDescriptor(std::span<const int64_t> shape, ScalarType scalarType,
                                      std::span<const int64_t> pads);

/// Checks the call and runs the loop of input 0's scalar type. Refuses an
/// unserved type ("Unhandled scalar type in PadKernel"), an output of
/// another scalar type, shape or with interleave, a complex input in
/// constant mode that pads any position ("Scalar.value called with an
/// unhandled type"), and a mode that would map a position outside the
/// input: a dimension of extent 0 in any mode but constant, a reflect
/// amount above extent − 1 and a symmetric amount above the extent.
void padDispatch(const NDArrayRawView &input, const NDArrayMutableRawView &output, PaddingMode mode,
                 std::optional<Scalar> constant, std::span<const int64_t> pads);

} // namespace TarselRuntime::Pad
