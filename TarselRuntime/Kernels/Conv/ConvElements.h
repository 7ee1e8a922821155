#pragma once
// The floating element types the convolutions compute, chosen by scalar
// type: float8e5m2, float8e4m3fn, float16, float32, float64, bfloat16,
// cfloat16 and cfloat32. Their rules are TarselNumerics/ConvolutionRules.h.

#include "TarselNumerics/ConvolutionRules.h"
#include "TarselNumerics/ScalarType.h"

#include <type_traits>

namespace TarselRuntime::Conv {

using TarselNumerics::ScalarType;

/// Calls `visit(std::type_identity<E>{})` with the element type E of
/// `type` and returns true; returns false, calling nothing, for every other
/// scalar type.
template <class Visit> bool visitConvElement(ScalarType type, Visit &&visit) {
  using namespace TarselNumerics;
  switch (type) {
  case ScalarType::float8e5m2: visit(std::type_identity<Float8E5M2>{}); return true;
  case ScalarType::float8e4m3fn: visit(std::type_identity<Float8E4M3FN>{}); return true;
  case ScalarType::float16: visit(std::type_identity<_Float16>{}); return true;
  case ScalarType::float32: visit(std::type_identity<float>{}); return true;
  case ScalarType::float64: visit(std::type_identity<double>{}); return true;
  case ScalarType::bfloat16: visit(std::type_identity<BFloat16>{}); return true;
  case ScalarType::cfloat16: visit(std::type_identity<Complex<_Float16>>{}); return true;
  case ScalarType::cfloat32: visit(std::type_identity<Complex<float>>{}); return true;
  default: return false;
  }
}

} // namespace TarselRuntime::Conv
