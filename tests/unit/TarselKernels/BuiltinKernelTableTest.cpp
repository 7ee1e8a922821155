// The built-in kernel table: which entry answers a name in each mode.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselRuntime/Kernel/KernelLibrary.h"
#include "TarselRuntime/Kernels/BuiltinKernelTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace KernelTests;
using TarselRuntime::BuiltinKernelResolver;
using TarselRuntime::Callable;

/// The symbols the table is asked about.
struct TableProgram {
  ProgramPointer program;
  uint32_t castValue = 0; // _MVtarsel.cast
  uint32_t castType = 0;  // _MTtarsel.cast
  uint32_t longerName = 0;
  uint32_t otherName = 0;
  uint32_t unknownName = 0;
};

const TableProgram &tableProgram() {
  static const TableProgram p = [] {
    const KernelSymbolProgram built = programWithKernelSymbols(
        {"_MVtarsel.cast", "_MTtarsel.cast", "_MVtarsel.castx", "_MVtarsel.and", "_MVtarsel.no_such_op"});
    return TableProgram{built.program, built.symbols[0], built.symbols[1], built.symbols[2], built.symbols[3],
                        built.symbols[4]};
  }();
  return p;
}

TarselRuntime::Kernel::ResolutionContext contextOf(uint32_t symbol, Mode mode) {
  return resolutionContext(tableProgram().program, symbol, mode);
}

/// Which variant of the cast a callable is: only the fast one accepts an
/// empty int3 array.
std::string castVariant(const std::optional<Callable> &callable) {
  if (!callable)
    return "none";
  std::vector<std::byte> in(1), out(1);
  std::vector<TarselRuntime::Register> bank{arrayRegister(arrayOver(in, ScalarType::int3, {0})),
                                            arrayRegister(arrayOver(out, ScalarType::float32, {0}))};
  const std::string refusal = kernelRefusal("tarsel.cast", [&] {
    invoke(*callable, tableProgram().program, tableProgram().castValue, bank, {0}, {1});
  });
  return refusal == "no error" ? "fast" : "reference";
}

TEST(BuiltinKernelTableTest, TheModeChoosesTheCastVariant) {
  const uint32_t cast = tableProgram().castValue;
  EXPECT_EQ(castVariant(TarselRuntime::resolveBuiltinKernel(contextOf(cast, Mode::fast))), "fast");
  EXPECT_EQ(castVariant(TarselRuntime::resolveBuiltinKernel(contextOf(cast, Mode::reference))), "reference");
  // The library handed to call tables asks the same lists.
  EXPECT_EQ(castVariant(TarselRuntime::resolveLibraryKernel(contextOf(cast, Mode::fast), TarselRuntime::builtinKernelLibrary())), "fast");
  EXPECT_EQ(castVariant(TarselRuntime::resolveLibraryKernel(contextOf(cast, Mode::reference), TarselRuntime::builtinKernelLibrary())), "reference");
  // The fast list alone answers whatever the context's mode.
  EXPECT_EQ(castVariant(TarselRuntime::resolveFastKernel(contextOf(cast, Mode::reference))), "fast");
}

TEST(BuiltinKernelTableTest, TheCastHoldsFastPositionZeroAndReferencePositionSeven) {
  const auto context = contextOf(tableProgram().castValue, Mode::fast);
  const auto fast = TarselRuntime::fastKernelResolvers();
  const auto reference = TarselRuntime::builtinKernelResolvers();
  for (std::size_t i = 0; i < fast.size(); ++i)
    EXPECT_EQ(castVariant(fast[i](context)), i == 0 ? "fast" : "none") << "fast position " << i;
  for (std::size_t i = 0; i < reference.size(); ++i)
    EXPECT_EQ(castVariant(reference[i](context)), i == 7 ? "reference" : "none") << "reference position " << i;
}

TEST(BuiltinKernelTableTest, UnclaimedNamesResolveToNothing) {
  const TableProgram &p = tableProgram();
  for (uint32_t symbol : {p.otherName, p.unknownName, p.longerName})
    for (Mode mode : {Mode::fast, Mode::reference})
      EXPECT_FALSE(TarselRuntime::resolveBuiltinKernel(contextOf(symbol, mode)));
}

TEST(BuiltinKernelTableTest, EntryThreeNeverAnswers) {
  const TableProgram &p = tableProgram();
  const BuiltinKernelResolver entry = TarselRuntime::builtinKernelResolvers()[3];
  for (uint32_t symbol : {p.castValue, p.castType, p.otherName, p.unknownName})
    for (Mode mode : {Mode::fast, Mode::reference}) {
      EXPECT_FALSE(entry(contextOf(symbol, mode)));
      EXPECT_FALSE(TarselRuntime::unresolvableKernelEntry(contextOf(symbol, mode)));
    }
}

TEST(BuiltinKernelTableTest, EachArrayImageSparseAndShapeKernelHoldsItsReferencePosition) {
  const NamedPosition rows[] = {
      {"tarsel.expand_dims", 20}, {"tarsel.fill", 21}, {"tarsel.reshape", 42}, {"tarsel.shrink_dims", 46},
      {"NDArray.alloc", 53}, {"NDArray.alloc_view", 53}, {"NDArray.alloc_const", 53}, {"NDArray.copy", 53},
      {"NDArray.load", 53}, {"NDArray.get_type", 53}, {"Image.copy", 54}, {"tarsel.image_to_tensor", 55},
      {"tarsel.sparse_with_bitmask_to_dense", 56}, {"SparseWithBitmask.alloc", 57},
      {"SparseWithBitmask.get_type", 57}, {"tarsel.tensor_to_image", 58}, {"Image.alloc", 58},
  };
  expectReferencePositions(rows);
}

} // namespace
