#include "TarselRuntime/Kernels/Pool/PoolLoops.h"

#include "TarselNumerics/CastRules.h"
#include "TarselRuntime/Kernels/Pool/PoolWindowWalk.h"

#include <cmath>
#include <limits>

namespace TarselRuntime::Pool {

namespace {

using TarselNumerics::ScalarStorageType;

/// Integers: the largest element in the type's own order; the minimum for
/// an empty window.
template <class T> struct IntegerMax {
  using Element = T;
  using Accumulator = T;
  static T start() { return std::numeric_limits<T>::min(); }
  static bool add(T &best, const T &x) {
    if (x > best)
      best = x;
    return false;
  }
  static T finish(const T &best) { return best; }
};

/// Floating types, compared in double precision. The accumulator keeps the
/// winning element itself, so the result is its exact bits; the first NaN
/// ends the window and is the result.
template <ScalarType S> struct FloatingMax {
  using Element = ScalarStorageType<S>;
  struct Accumulator {
    double value;
    Element element;
  };
  static double widen(const Element &x) {
    if constexpr (S == ScalarType::bfloat16)
      return x.toDouble();
    else
      return static_cast<double>(x);
  }
  static Accumulator start() {
    if constexpr (S == ScalarType::bfloat16)
      return {-INFINITY, Element::fromBitPattern(0xFF80)};
    else
      return {-INFINITY, static_cast<Element>(-INFINITY)};
  }
  static bool add(Accumulator &best, const Element &x) {
    const double v = widen(x);
    if (std::isnan(v)) {
      best.element = x;
      return true;
    }
    if (best.value <= v)
      best = {v, x};
    return false;
  }
  static Element finish(const Accumulator &best) { return best.element; }
};

} // namespace

PoolLoop maxPoolLoop(ScalarType type) noexcept {
  using detail::walkWindows;
  switch (type) {
  case ScalarType::int8: return walkWindows<IntegerMax<int8_t>>;
  case ScalarType::int16: return walkWindows<IntegerMax<int16_t>>;
  case ScalarType::int32: return walkWindows<IntegerMax<int32_t>>;
  case ScalarType::int64: return walkWindows<IntegerMax<int64_t>>;
  case ScalarType::uint8: return walkWindows<IntegerMax<uint8_t>>;
  case ScalarType::uint16: return walkWindows<IntegerMax<uint16_t>>;
  case ScalarType::uint32: return walkWindows<IntegerMax<uint32_t>>;
  case ScalarType::uint64: return walkWindows<IntegerMax<uint64_t>>;
  case ScalarType::float16: return walkWindows<FloatingMax<ScalarType::float16>>;
  case ScalarType::float32: return walkWindows<FloatingMax<ScalarType::float32>>;
  case ScalarType::float64: return walkWindows<FloatingMax<ScalarType::float64>>;
  case ScalarType::bfloat16: return walkWindows<FloatingMax<ScalarType::bfloat16>>;
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Pool
