// Resolution of the reduction and data-movement ops through the built-in
// table: each name at its one reference position, exact names only, and
// the entry chosen by the symbol's kind.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace KernelTests;
using TarselRuntime::CallableKind;

TEST(ArrayKernelResolutionTest, EachNameHoldsItsReferencePositionOnly) {
  const NamedPosition rows[] = {
      {"tarsel.all", 0},
      {"tarsel.any", 1},
      {"tarsel.broadcast_in_dims", 5},
      {"tarsel.broadcast_shapes", 5},
      {"tarsel.broadcast_to", 5},
      {"tarsel.concat", 9},
      {"tarsel.reduce_max", 37},
      {"tarsel.decomposable.reduce_max", 37},
      {"tarsel.reduce_mean", 38},
      {"tarsel.decomposable.reduce_mean", 38},
      {"tarsel.reduce_min", 39},
      {"tarsel.decomposable.reduce_min", 39},
      {"tarsel.reduce_product", 40},
      {"tarsel.decomposable.reduce_product", 40},
      {"tarsel.reduce_sum", 41},
      {"tarsel.decomposable.reduce_sum", 41},
      {"tarsel.slice", 47},
      {"tarsel.transpose", 59},
  };
  expectReferencePositions(rows);
}

TEST(ArrayKernelResolutionTest, TheSymbolKindChoosesTheEntryAndNamesMatchExactly) {
  const struct {
    const char *symbol;
    std::optional<CallableKind> expected;
  } rows[] = {
      {"_MTtarsel.reduce_sum", CallableKind::inferType},
      {"_MVtarsel.reduce_sum", CallableKind::inferValue},
      {"_MTtarsel.decomposable.reduce_sum", CallableKind::inferType},
      {"_MPtarsel.transpose", CallableKind::inferValue},
      {"_MEtarsel.broadcast_shapes", CallableKind::inferValue},
      {"_MTtarsel.concat", CallableKind::inferType},
      {"_MVtarsel.Transpose", std::nullopt},
      {"_MVtarsel.slice ", std::nullopt},
      {"_MVtarsel.reduce_sums", std::nullopt},
      {"_MVdecomposable.reduce_sum", std::nullopt},
  };
  KernelProgramBuilder builder;
  std::vector<uint32_t> symbols;
  for (const auto &row : rows)
    symbols.push_back(builder.symbol(row.symbol, {}, {}));
  const ProgramPointer program = builder.build();
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    const std::optional<TarselRuntime::Callable> callable =
        TarselRuntime::resolveBuiltinKernel(resolutionContext(program, symbols[r], Mode::reference));
    ASSERT_EQ(callable.has_value(), rows[r].expected.has_value()) << rows[r].symbol;
    if (callable)
      EXPECT_EQ(callable->kind(), *rows[r].expected) << rows[r].symbol;
  }
}

} // namespace
