#include "TarselRuntime/Kernels/Compare/ComparisonLoops.h"

namespace TarselRuntime::Compare {

CompareLoop comparisonLoop(Rule rule, ScalarType type) {
  for (CompareLoop (*group)(Rule, ScalarType) :
       {&detail::narrowIntegerLoop, &detail::wideIntegerLoop, &detail::floatingLoop})
    if (CompareLoop loop = group(rule, type))
      return loop;
  return nullptr;
}

} // namespace TarselRuntime::Compare
