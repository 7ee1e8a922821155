#pragma once
// The engine's element type. The engine and the runtime share one table of
// the 35 scalar types (same cases, same order, one byte each), so the
// engine's enumeration is the shared one; serializedId gives the identifier
// stored in tensor files and exchanged with the runtime.

#include "TarselNumerics/ScalarType.h"

#include <cstdint>

namespace QUIB {

using ScalarType = TarselNumerics::ScalarType;

/// Whether a byte held as a ScalarType names one of the 35 cases.
constexpr bool isScalarTypeCase(ScalarType scalarType) {
  return static_cast<std::size_t>(scalarType) < TarselNumerics::scalarTypeCount;
}

/// The identifier of a case; `scalarType` must be a case (isScalarTypeCase).
constexpr uint32_t serializedId(ScalarType scalarType) { return TarselNumerics::serializedId(scalarType); }

} // namespace QUIB
