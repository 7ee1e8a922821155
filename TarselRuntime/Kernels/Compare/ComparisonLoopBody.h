#pragma once
// The comparison loop template, included only by the translation units that
// instantiate it for their type group.

#include "TarselNumerics/BFloat16.h"
#include "TarselRuntime/Kernel/Broadcast.h"
#include "TarselRuntime/Kernels/Compare/ComparisonLoops.h"

#include <type_traits>

namespace TarselRuntime::Compare::detail {

/// The value a rule compares: half-precision types widen exactly to binary32.
template <class T> auto comparable(T x) {
  if constexpr (std::is_same_v<T, _Float16> || std::is_same_v<T, TarselNumerics::BFloat16>)
    return static_cast<float>(x);
  else
    return x;
}

template <Rule R> struct Compare {
  template <class T> bool operator()(T a, T b) const {
    const auto x = comparable(a), y = comparable(b);
    if constexpr (R == Rule::equal)
      return x == y;
    else if constexpr (R == Rule::notEqual)
      return x != y;
    else
      return x > y;
  }
};

template <Rule R, class T>
void compareLoop(const NDArrayRawView &a, const NDArrayRawView &b, const NDArrayMutableRawView &output) {
  constexpr std::string_view name = kernelName(R);
  // Output first, so that its type and layout are refused before the inputs'.
  const NDArrayMutableView<bool> out = output.view<bool>(name);
  const NDArrayView<T> lhs = a.view<T>(name);
  const NDArrayView<T> rhs = b.view<T>(name);
  broadcastElementwise(name, out, Compare<R>{}, lhs, rhs);
}

/// The loop of `rule` for element type `T`.
template <class T> CompareLoop loopOf(Rule rule) {
  switch (rule) {
  case Rule::equal: return &compareLoop<Rule::equal, T>;
  case Rule::notEqual: return &compareLoop<Rule::notEqual, T>;
  case Rule::greater: return &compareLoop<Rule::greater, T>;
  }
  return nullptr;
}

} // namespace TarselRuntime::Compare::detail
