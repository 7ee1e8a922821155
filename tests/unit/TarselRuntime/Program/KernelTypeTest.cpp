#include "TarselRuntime/Program/KernelType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace TarselRuntime;

namespace {

TEST(KernelTypeTest, SerializedIdsAreTheOrdinals) {
  const std::vector<KernelType> types = {KernelType::valueInference, KernelType::encodingValueInference,
                                         KernelType::typeInference,  KernelType::initialize,
                                         KernelType::reshape,        KernelType::prepare};
  for (uint32_t id = 0; id < types.size(); ++id) {
    EXPECT_EQ(serializedId(types[id]), id);
    EXPECT_EQ(kernelTypeFromSerializedId(id), types[id]);
  }
  EXPECT_EQ(kernelTypeFromSerializedId(5), KernelType::prepare);
  EXPECT_EQ(kernelTypeFromSerializedId(6), std::nullopt);
  EXPECT_EQ(kernelTypeFromSerializedId(0xFFFFFFFF), std::nullopt);
}

TEST(KernelKindTest, LettersMapToSymbolTypes) {
  struct Row {
    char letter;
    SymbolType type;
  };
  const std::vector<Row> rows = {
      {'I', SymbolType::initialize}, {'W', SymbolType::workspaceInitialize}, {'D', SymbolType::destroy},
      {'P', SymbolType::prepare},    {'R', SymbolType::reshape},             {'T', SymbolType::inferType},
      {'V', SymbolType::inferValue}, {'E', SymbolType::encode},              {'F', SymbolType::function},
  };
  for (const Row &row : rows) {
    const std::optional<Kernel::Kind> kind = Kernel::Kind::fromSerializedId(row.letter);
    ASSERT_TRUE(kind) << row.letter;
    EXPECT_EQ(kind->symbolType, row.type);
    EXPECT_EQ(kind->serializedId(), row.letter);
  }
  for (char other : {'v', 'X', '\0', '_'})
    EXPECT_EQ(Kernel::Kind::fromSerializedId(other), std::nullopt) << int(other);
}

TEST(KernelKindTest, PredefinedKindsAndEquality) {
  EXPECT_EQ(Kernel::Kind::fromSerializedId('V'), Kernel::Kind::inferValue);
  EXPECT_EQ(Kernel::Kind::inferType.serializedId(), 'T');
  EXPECT_EQ(Kernel::Kind::initialize.serializedId(), 'I');
  EXPECT_EQ(Kernel::Kind::prepare.serializedId(), 'P');
  EXPECT_EQ(Kernel::Kind::encode.serializedId(), 'E');
  EXPECT_EQ(Kernel::Kind::reshape.serializedId(), 'R');
  EXPECT_NE(Kernel::Kind::inferValue, Kernel::Kind::encode);
  EXPECT_EQ(std::hash<Kernel::Kind>()(Kernel::Kind(SymbolType::encode)),
            std::hash<Kernel::Kind>()(Kernel::Kind::encode));
}

} // namespace
