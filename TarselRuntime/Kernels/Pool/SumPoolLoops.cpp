#include "TarselRuntime/Kernels/Pool/PoolLoops.h"

#include "TarselNumerics/CastRules.h"
#include "TarselNumerics/Complex.h"
#include "TarselRuntime/Kernels/Pool/PoolWindowWalk.h"

#include <type_traits>

namespace TarselRuntime::Pool {

namespace {

using TarselNumerics::ScalarStorageType;

/// Integers of one width, signed or unsigned alike: two's-complement sums
/// that wrap in the element's width.
template <class U> struct IntegerSum {
  using Element = U;
  using Accumulator = U;
  static constexpr bool canStop = false;
  static U start() { return 0; }
  static bool add(U &sum, const U &x) {
    sum = U(sum + x);
    return false;
  }
  static U finish(const U &sum) { return sum; }
};

/// A real floating element widened to double exactly, and a double narrowed
/// back: float16 and float32 in one rounding, bfloat16 and the float8
/// formats through float32.
template <ScalarType S> double widenReal(const ScalarStorageType<S> &x) {
  if constexpr (std::is_arithmetic_v<ScalarStorageType<S>> || std::is_same_v<ScalarStorageType<S>, _Float16>)
    return static_cast<double>(x);
  else
    return x.toDouble();
}
template <ScalarType S> ScalarStorageType<S> narrowReal(double x) {
  using T = ScalarStorageType<S>;
  if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, _Float16>)
    return static_cast<T>(x);
  else
    return T(static_cast<float>(x));
}

template <ScalarType S> struct FloatingSum {
  using Element = ScalarStorageType<S>;
  using Accumulator = double;
  static constexpr bool canStop = false;
  static double start() { return 0.0; }
  static bool add(double &sum, const Element &x) {
    sum += widenReal<S>(x);
    return false;
  }
  static Element finish(const double &sum) { return narrowReal<S>(sum); }
};

/// Complex elements: each part summed in its own double and narrowed to the
/// part's type.
template <class Part> struct ComplexSum {
  using Element = TarselNumerics::Complex<Part>;
  struct Accumulator {
    double real, imaginary;
  };
  static constexpr bool canStop = false;
  static Accumulator start() { return {0.0, 0.0}; }
  static bool add(Accumulator &sum, const Element &x) {
    sum.real += static_cast<double>(x.realPart);
    sum.imaginary += static_cast<double>(x.imaginaryPart);
    return false;
  }
  static Element finish(const Accumulator &sum) {
    return Element(static_cast<Part>(sum.real), static_cast<Part>(sum.imaginary));
  }
};

} // namespace

PoolLoop sumPoolLoop(ScalarType type, bool complex) noexcept {
  using detail::walkWindows;
  switch (type) {
  case ScalarType::int8: case ScalarType::uint8: return walkWindows<IntegerSum<uint8_t>>;
  case ScalarType::int16: case ScalarType::uint16: return walkWindows<IntegerSum<uint16_t>>;
  case ScalarType::int32: case ScalarType::uint32: return walkWindows<IntegerSum<uint32_t>>;
  case ScalarType::int64: case ScalarType::uint64: return walkWindows<IntegerSum<uint64_t>>;
  case ScalarType::float16: return walkWindows<FloatingSum<ScalarType::float16>>;
  case ScalarType::float32: return walkWindows<FloatingSum<ScalarType::float32>>;
  case ScalarType::float64: return walkWindows<FloatingSum<ScalarType::float64>>;
  case ScalarType::bfloat16: return walkWindows<FloatingSum<ScalarType::bfloat16>>;
  case ScalarType::float8e5m2: return walkWindows<FloatingSum<ScalarType::float8e5m2>>;
  case ScalarType::float8e4m3fn: return walkWindows<FloatingSum<ScalarType::float8e4m3fn>>;
  case ScalarType::cfloat16: return complex ? walkWindows<ComplexSum<_Float16>> : nullptr;
  case ScalarType::cfloat32: return complex ? walkWindows<ComplexSum<float>> : nullptr;
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Pool
