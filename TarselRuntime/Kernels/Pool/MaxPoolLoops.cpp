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
  static constexpr bool canStop = false;
  static T start() { return std::numeric_limits<T>::min(); }
  static bool add(T &best, const T &x) {
    if (x > best)
      best = x;
    return false;
  }
  static T finish(const T &best) { return best; }
};

/// float32 and float64: the accumulator is the winning element itself. A
/// comparison in double precision orders float32 values as their own
/// comparison does, so it is made in the element's type.
template <class T> struct NativeFloatingMax {
  using Element = T;
  using Accumulator = T;
  static constexpr bool canStop = true;
  static T start() { return -std::numeric_limits<T>::infinity(); }
  static bool stops(const T &x) { return x != x; }
  /// A NaN compares false and leaves the accumulator as it is.
  static void addUnlessStopping(T &best, const T &x) { best = best <= x ? x : best; }
  static bool add(T &best, const T &x) {
    if (stops(x)) {
      best = x;
      return true;
    }
    addUnlessStopping(best, x);
    return false;
  }
  static T finish(const T &best) { return best; }
};

/// float16 and bfloat16, compared widened to float32 (exact, and ordered as
/// in double precision). The accumulator keeps the winning element itself,
/// so the result is its exact bits; the first NaN ends the window and is
/// the result.
template <ScalarType S> struct NarrowFloatingMax {
  using Element = ScalarStorageType<S>;
  struct Accumulator {
    float value;
    Element element;
  };
  static constexpr bool canStop = true;
  static float widen(const Element &x) {
    if constexpr (S == ScalarType::bfloat16)
      return x.toFloat();
    else
      return static_cast<float>(x);
  }
  static Accumulator start() {
    if constexpr (S == ScalarType::bfloat16)
      return {-INFINITY, Element::fromBitPattern(0xFF80)};
    else
      return {-INFINITY, static_cast<Element>(-INFINITY)};
  }
  static bool stops(const Element &x) { return std::isnan(widen(x)); }
  static void addUnlessStopping(Accumulator &best, const Element &x) {
    const float v = widen(x);
    if (best.value <= v)
      best = {v, x};
  }
  static bool add(Accumulator &best, const Element &x) {
    if (stops(x)) {
      best.element = x;
      return true;
    }
    addUnlessStopping(best, x);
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
  case ScalarType::float16: return walkWindows<NarrowFloatingMax<ScalarType::float16>>;
  case ScalarType::float32: return walkWindows<NativeFloatingMax<float>>;
  case ScalarType::float64: return walkWindows<NativeFloatingMax<double>>;
  case ScalarType::bfloat16: return walkWindows<NarrowFloatingMax<ScalarType::bfloat16>>;
  default: return nullptr;
  }
}

} // namespace TarselRuntime::Pool
