// The debug-info flag sets and kinds: text in both directions, valid bits,
// their integer-attribute forms and their printed form inside an attribute.

#include "DialectTestSupport.h"

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/IR/Builders.h"
#include "llvm/Support/raw_ostream.h"

#include <optional>
#include <string>

using namespace mlir;
using namespace mlir::QUIB::DebugInfo;

namespace {

std::optional<uint32_t> diFlagsBits(llvm::StringRef text) {
  std::optional<DIFlags> flags = symbolizeDIFlags(text);
  return flags ? std::optional<uint32_t>(static_cast<uint32_t>(*flags)) : std::nullopt;
}

std::optional<uint32_t> subprogramFlagsBits(llvm::StringRef text) {
  std::optional<SubprogramFlags> flags = symbolizeSubprogramFlags(text);
  return flags ? std::optional<uint32_t>(static_cast<uint32_t>(*flags)) : std::nullopt;
}

struct StringifyCase {
  uint32_t bits;
  const char *text;
};

TEST(DebugInfoFlags, DIFlagsStringifyNamesAccessWidestFirstAndAllInheritanceKeywords) {
  const StringifyCase cases[] = {
      {0x0, "Zero"},
      {0x1, "Private"},
      {0x2, "Protected"},
      {0x3, "Public"},
      {0x24, "FwdDecl|Virtual"},
      {0x41, "Private|Artificial"},
      {0x803, "Public|Vector"},
      {0x10000, "SingleInheritance|MultipleInheritance|VirtualInheritance"},
      {0x20000000, "AllCallsDescribed"},
      {0x3FDDFFFF,
       "Public|FwdDecl|OrvelBlock|ReservedBit4|Virtual|Artificial|Explicit|Prototyped|"
       "ObjcClassComplete|ObjectPointer|Vector|StaticMember|LValueReference|RValueReference|"
       "ExportSymbols|SingleInheritance|MultipleInheritance|VirtualInheritance|"
       "IntroducedVirtual|BitField|NoReturn|TypePassByValue|TypePassByReference|EnumClass|"
       "Thunk|NonTrivial|BigEndian|LittleEndian|AllCallsDescribed"},
  };
  for (const StringifyCase &c : cases) {
    EXPECT_EQ(stringifyDIFlags(static_cast<DIFlags>(c.bits)), c.text) << std::hex << c.bits;
    EXPECT_EQ(diFlagsBits(c.text), c.bits) << c.text;
  }
}

struct SymbolizeCase {
  const char *text;
  std::optional<uint32_t> bits;
};

TEST(DebugInfoFlags, DIFlagsSymbolizeTrimsPiecesAndRefusesEmptyOnes) {
  const SymbolizeCase cases[] = {
      {"Zero", 0x0},
      {" Private | Vector ", 0x801},
      {"\tPrivate|\nVector\r", 0x801},
      {"Bit0|Bit1", 0x3},
      {"MultipleInheritance", 0x10000},
      {"VirtualInheritance", 0x10000},
      {"Private|Protected", 0x3},
      {"", std::nullopt},
      {"Private||Vector", std::nullopt},
      {"Private|", std::nullopt},
      {"Zero|Private", std::nullopt},
      {" Zero", std::nullopt},
      {"private", std::nullopt},
      {"Bogus", std::nullopt},
  };
  for (const SymbolizeCase &c : cases)
    EXPECT_EQ(diFlagsBits(c.text), c.bits) << "'" << c.text << "'";
}

TEST(DebugInfoFlags, SubprogramFlagsHaveNoZeroKeyword) {
  EXPECT_EQ(stringifySubprogramFlags(static_cast<SubprogramFlags>(0)), "");
  EXPECT_EQ(stringifySubprogramFlags(static_cast<SubprogramFlags>(0x9)), "Virtual|Definition");
  EXPECT_EQ(stringifySubprogramFlags(static_cast<SubprogramFlags>(0x800)), "ObjCDirect");
  const SymbolizeCase cases[] = {
      {"Virtual | Definition", 0x9}, {"ObjCDirect", 0x800}, {"", std::nullopt},
      {"Zero", std::nullopt},        {"Virtual||Pure", std::nullopt},
  };
  for (const SymbolizeCase &c : cases)
    EXPECT_EQ(subprogramFlagsBits(c.text), c.bits) << "'" << c.text << "'";
}

TEST(DebugInfoFlags, IntegersWithAnInvalidBitAreNoValue) {
  EXPECT_EQ(symbolizeDIFlags(0x3FDDFFFFu), static_cast<DIFlags>(0x3FDDFFFF));
  for (uint32_t bit : {0x20000u, 0x200000u, 0x40000000u, 0x80000000u})
    EXPECT_FALSE(symbolizeDIFlags(bit)) << std::hex << bit;
  EXPECT_EQ(symbolizeSubprogramFlags(0xBFFu), static_cast<SubprogramFlags>(0xBFF));
  EXPECT_FALSE(symbolizeSubprogramFlags(0x400u));
  EXPECT_FALSE(symbolizeSubprogramFlags(0x1000u));
}

TEST(DebugInfoFlags, KindsConvertByExactKeyword) {
  EXPECT_EQ(stringifyDINameTableKind(DINameTableKind::Orvel), "Orvel");
  EXPECT_EQ(static_cast<uint64_t>(DIEmissionKind::LineTablesOnly), 2u);
  EXPECT_EQ(symbolizeDIEmissionKind("DebugDirectivesOnly"), DIEmissionKind::DebugDirectivesOnly);
  EXPECT_FALSE(symbolizeDIEmissionKind("full"));
  EXPECT_EQ(symbolizeDINameTableKind(uint64_t{2}), DINameTableKind::None);
  EXPECT_FALSE(symbolizeDINameTableKind(uint64_t{4}));
  EXPECT_EQ(stringifyDIEmissionKind(static_cast<DIEmissionKind>(4)), "");
}

class DebugInfoFlagAttrTest : public TarselDialectTests::DialectTest {};

TEST_F(DebugInfoFlagAttrTest, IntegerAttributeFormsTestWidthAndValidBits) {
  Builder b(&context);
  DIFlagsAttr flags = DIFlagsAttr::get(&context, DIFlags::Vector);
  EXPECT_EQ(flags.getValue(), DIFlags::Vector);
  EXPECT_TRUE(isa<DIFlagsAttr>(Attribute(b.getI32IntegerAttr(0x41))));
  EXPECT_FALSE(isa<DIFlagsAttr>(Attribute(b.getI32IntegerAttr(0x20000))));
  EXPECT_FALSE(isa<DIFlagsAttr>(Attribute(b.getI64IntegerAttr(0x41))));
  EXPECT_TRUE(isa<SubprogramFlagsAttr>(Attribute(b.getI32IntegerAttr(0xBFF))));
  EXPECT_FALSE(isa<SubprogramFlagsAttr>(Attribute(b.getI32IntegerAttr(0x400))));
  EXPECT_TRUE(isa<DIEmissionKindAttr>(Attribute(b.getI64IntegerAttr(3))));
  EXPECT_FALSE(isa<DIEmissionKindAttr>(Attribute(b.getI64IntegerAttr(4))));
  EXPECT_FALSE(isa<DINameTableKindAttr>(Attribute(b.getI32IntegerAttr(1))));
  EXPECT_EQ(DINameTableKindAttr::get(&context, DINameTableKind::GNU).getValue(),
            DINameTableKind::GNU);
}

struct PrintedFlagsCase {
  uint32_t bits;
  const char *entry; // the printed `flags` entry, empty when there is none
};

// A flag set is bare when it is one keyword and quoted when it joins several;
// every printed value reads back to itself.
TEST_F(DebugInfoFlagAttrTest, PrintedFlagSetsReadBack) {
  const PrintedFlagsCase cases[] = {
      {0x0, ""},
      {0x40, ", flags = Artificial>"},
      {0x3, ", flags = Public>"},
      {0x41, ", flags = \"Private|Artificial\">"},
      {0x10000, ", flags = \"SingleInheritance|MultipleInheritance|VirtualInheritance\">"},
  };
  Builder b(&context);
  auto line = FileLineColRange::get(b.getStringAttr("a.py"), 1, 1);
  for (const PrintedFlagsCase &c : cases) {
    auto variable = LocalVariableAttr::get(&context, b.getNoneType(), "x", line,
                                           SymbolRefAttr::get(&context, "f"), 0,
                                           static_cast<DIFlags>(c.bits));
    std::string text;
    llvm::raw_string_ostream os(text);
    Attribute(variable).print(os);
    if (*c.entry)
      EXPECT_TRUE(llvm::StringRef(text).ends_with(c.entry)) << text;
    else
      EXPECT_TRUE(llvm::StringRef(text).ends_with("alignInBits = 0>")) << text;
    EXPECT_EQ(parseAttribute(text, &context), Attribute(variable)) << text;
  }
}

} // namespace
