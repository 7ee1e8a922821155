#pragma once
// Shared helpers of the comparison, where and not tests: the op program and
// calls in both modes.

#include "tests/unit/TarselKernels/KernelTestSupport.h"


namespace CompareTests {

using namespace KernelTests;
using Bytes = std::vector<std::byte>;
using TarselRuntime::SharedNDArray;

inline const OpProgram &ops() {
  static const OpProgram program =
      programWithOps({"tarsel.equal", "tarsel.not_equal", "tarsel.greater", "tarsel.decomposable.broadcasting_equal",
                      "tarsel.decomposable.broadcasting_not_equal", "tarsel.decomposable.broadcasting_greater",
                      "tarsel.where", "tarsel.not"});
  return program;
}

inline constexpr Mode bothModes[] = {Mode::fast, Mode::reference};

} // namespace CompareTests
