#pragma once
// Sorting a list of signed 64-bit integers (axes, dimensions, positions) by a
// comparison that the caller chooses.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace TarselRuntime {

/// Sorts `values` in place so that `before(a, b)` holds for no later `a`
/// placed after an earlier `b`. The sort is stable: entries that compare
/// equal keep their order. `before` must be a strict weak ordering, such as
/// std::less<>() or std::greater<>().
template <class Before> void intArraySort(std::vector<int64_t> &values, Before &&before) {
  std::stable_sort(values.begin(), values.end(), before);
}

} // namespace TarselRuntime
