#pragma once
// The per-type loops of the comparison kernels. The loops instantiate the
// broadcast driver once per rule and type, so they are compiled in three
// translation units by type group (narrow integers, wide integers,
// floating types) instead of one.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Support/ScalarType.h"

#include <string_view>

namespace TarselRuntime::Compare {

enum class Rule { equal, notEqual, greater };

constexpr std::string_view kernelName(Rule rule) {
  switch (rule) {
  case Rule::equal: return "tarsel.equal";
  case Rule::notEqual: return "tarsel.not_equal";
  case Rule::greater: return "tarsel.greater";
  }
  return {};
}

using CompareLoop = void (*)(const NDArrayRawView &, const NDArrayRawView &, const NDArrayMutableRawView &);

/// The loop comparing two arrays of `type` under `rule`: bool, the 8- to
/// 64-bit integers, float16, bfloat16, float32 and float64; null for any
/// other type.
CompareLoop comparisonLoop(Rule rule, ScalarType type);

namespace detail {
CompareLoop narrowIntegerLoop(Rule rule, ScalarType type);
CompareLoop wideIntegerLoop(Rule rule, ScalarType type);
CompareLoop floatingLoop(Rule rule, ScalarType type);
} // namespace detail

} // namespace TarselRuntime::Compare
