// The built-in kernel table: which entry answers a name in each mode.

#include "tests/unit/TarselKernels/Cast/CastTestSupport.h"

#include "TarselRuntime/Kernel/KernelLibrary.h"
#include "TarselRuntime/Kernels/BuiltinKernelTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace CastTests;
using TarselRuntime::BuiltinKernelResolver;
using TarselRuntime::Callable;

/// Which variant of the cast a callable is: only the fast one accepts an
/// empty int3 array.
std::string castVariant(const std::optional<Callable> &callable) {
  if (!callable)
    return "none";
  std::vector<std::byte> in(1), out(1);
  std::vector<TarselRuntime::Register> bank{
      TarselRuntimeTests::arrayOperand(arrayOver(in, ScalarType::int3, {0})),
      TarselRuntimeTests::arrayOperand(arrayOver(out, ScalarType::float32, {0}))};
  const std::vector<uint32_t> inputs{0}, outputs{1};
  const std::string refusal = castRefusal([&] {
    callable->invoke(TarselRuntime::InvocationContext{
        .registers = bank,
        .memoryContext = std::nullopt,
        .inputIndices = inputs,
        .outputIndices = outputs,
        .symbol = TarselRuntime::KernelSymbol(castProgram().program, castProgram().value),
        .profiler = {},
        .intermediateLogger = {}});
  });
  return refusal == "no error" ? "fast" : "reference";
}

TEST(BuiltinKernelTableTest, TheModeChoosesTheCastVariant) {
  const uint32_t cast = castProgram().value;
  EXPECT_EQ(castVariant(TarselRuntime::resolveBuiltinKernel(resolutionContext(cast, Mode::fast))), "fast");
  EXPECT_EQ(castVariant(TarselRuntime::resolveBuiltinKernel(resolutionContext(cast, Mode::reference))), "reference");
  // The library handed to call tables asks the same lists.
  EXPECT_EQ(castVariant(TarselRuntime::resolveLibraryKernel(resolutionContext(cast, Mode::fast), TarselRuntime::builtinKernelLibrary())), "fast");
  EXPECT_EQ(castVariant(TarselRuntime::resolveLibraryKernel(resolutionContext(cast, Mode::reference), TarselRuntime::builtinKernelLibrary())), "reference");
  // The fast list alone answers whatever the context's mode.
  EXPECT_EQ(castVariant(TarselRuntime::resolveFastKernel(resolutionContext(cast, Mode::reference))), "fast");
}

TEST(BuiltinKernelTableTest, TheCastHoldsFastPositionZeroAndReferencePositionSeven) {
  const auto context = resolutionContext(castProgram().value, Mode::fast);
  const auto fast = TarselRuntime::fastKernelResolvers();
  const auto reference = TarselRuntime::builtinKernelResolvers();
  for (std::size_t i = 0; i < fast.size(); ++i)
    EXPECT_EQ(castVariant(fast[i](context)), i == 0 ? "fast" : "none") << "fast position " << i;
  for (std::size_t i = 0; i < reference.size(); ++i)
    EXPECT_EQ(castVariant(reference[i](context)), i == 7 ? "reference" : "none") << "reference position " << i;
}

TEST(BuiltinKernelTableTest, UnclaimedNamesResolveToNothing) {
  const CastProgram &p = castProgram();
  for (uint32_t symbol : {p.otherName, p.unknownName, p.longerName})
    for (Mode mode : {Mode::fast, Mode::reference})
      EXPECT_FALSE(TarselRuntime::resolveBuiltinKernel(resolutionContext(symbol, mode)));
}

TEST(BuiltinKernelTableTest, EntryThreeNeverAnswers) {
  const CastProgram &p = castProgram();
  const BuiltinKernelResolver entry = TarselRuntime::builtinKernelResolvers()[3];
  for (uint32_t symbol : {p.value, p.type, p.otherName, p.unknownName})
    for (Mode mode : {Mode::fast, Mode::reference}) {
      EXPECT_FALSE(entry(resolutionContext(symbol, mode)));
      EXPECT_FALSE(TarselRuntime::unresolvableKernelEntry(resolutionContext(symbol, mode)));
    }
}

} // namespace
