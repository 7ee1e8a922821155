#pragma once
// The element loops of the pad kernel: one loop per element width, chosen
// by scalar type from ScalarTypes.def. Padding only copies elements, so a
// loop moves each element's bytes unchanged (NaN payloads and signed zeros
// included) and the constant's bytes into the padded positions.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/Scalar.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace TarselRuntime::Pad {

/// How an output position outside the input along a dimension is filled.
enum class PaddingMode : int64_t {
  circular = 0,  // the input element at the position modulo the extent
  constant = 1,  // the constant
  reflect = 2,   // mirrored about the edge element, the edge not repeated
  replicate = 3, // the edge element
  symmetric = 4, // mirrored about the edge, the edge repeated
};

/// "circular", "constant", ...
std::string_view paddingModeName(PaddingMode mode);

/// One pad call as the loops take it. The caller has checked that the
/// output has the input's scalar type, the padded shape and interleave 1,
/// and that every position maps into the input (see checkPadMapping).
struct PadCall {
  NDArrayRawView input;
  NDArrayMutableRawView output;
  PaddingMode mode;
  /// The constant (constant mode only), of the input's scalar type.
  std::optional<Scalar> constant;
  /// Before and after amounts per dimension: entries 2i and 2i + 1.
  std::span<const int64_t> pads;
};

using PadLoop = void (*)(const PadCall &call);

/// The loop of a scalar type; null for the types the kernel does not serve
/// (the packed types, int128, uint128, float8e8m0fn, float4e2m1fn).
PadLoop padLoop(ScalarType type) noexcept;

/// The input index of output index `o` along a dimension of input extent
/// `n` with `before` positions added in front; -1 for the constant.
int64_t mapPaddedIndex(PaddingMode mode, int64_t o, int64_t n, int64_t before);

} // namespace TarselRuntime::Pad
