// Reading debug info from outside: the nesting bound of the text parsers,
// the bytecode form and its refusal of values that do not verify, and the
// printed forms of types made by the builders reading back.

#include "DialectTestSupport.h"

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"
#include "compiler/dialects/debuginfo/ParseNesting.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/IR/Builders.h"
#include "llvm/Support/raw_ostream.h"

#include <string>
#include <vector>

using namespace mlir;
namespace DI = mlir::QUIB::DebugInfo;
using TarselDialectTests::DiagnosticCollector;

namespace {

class DebugInfoReadingTest : public TarselDialectTests::DialectTest {
protected:
  /// A location with `depth` levels: the outer one and `depth - 1` nested
  /// through `inlined at` in their bare form.
  static std::string nestedLocation(unsigned depth) {
    std::string text = "#debuginfo.location";
    for (unsigned level = 1; level < depth; ++level)
      text += "<loc(\"a.py\":1:1) in @f inlined at ";
    text += "<loc(\"a.py\":1:1) in @f>";
    text.append(depth - 1, '>');
    return text;
  }

  /// A type with `depth` levels of unresolved types around `f32`.
  static std::string nestedType(unsigned depth) {
    std::string text;
    for (unsigned level = 0; level < depth; ++level)
      text += "!debuginfo.unresolved<";
    text += "f32";
    text.append(depth, '>');
    return text;
  }

  /// Writes `attr` as a module attribute to bytecode and reads it back.
  OwningOpRef<ModuleOp> bytecodeRoundTrip(Attribute attr) {
    OwningOpRef<ModuleOp> module = ModuleOp::create(UnknownLoc::get(&context));
    (*module)->setAttr("t.a", attr);
    std::string bytes;
    llvm::raw_string_ostream os(bytes);
    EXPECT_TRUE(succeeded(writeBytecodeToFile(*module, os)));
    return parseSourceString<ModuleOp>(bytes, &context);
  }

  FileLineColRange src(StringRef filename) {
    return FileLineColRange::get(b.getStringAttr(filename), 1, 1);
  }

  Builder b{&context};
};

TEST_F(DebugInfoReadingTest, LocationNestingIsBounded) {
  Attribute deepest = parseAttribute(nestedLocation(DI::kMaxParseNesting), &context);
  ASSERT_TRUE(deepest);
  unsigned depth = 0;
  for (auto location = dyn_cast<DI::LocationAttr>(deepest); location;
       location = location.getInlinedAt())
    ++depth;
  EXPECT_EQ(depth, DI::kMaxParseNesting);

  for (unsigned tooDeep : {DI::kMaxParseNesting + 1, 100000u}) {
    DiagnosticCollector diagnostics(context);
    EXPECT_FALSE(parseAttribute(nestedLocation(tooDeep), &context));
    ASSERT_FALSE(diagnostics.messages.empty());
    EXPECT_EQ(diagnostics.messages.front(), "debug info nested deeper than 200 levels");
  }
}

TEST_F(DebugInfoReadingTest, TypeNestingIsBounded) {
  Type deepest = parseType(nestedType(DI::kMaxParseNesting), &context);
  ASSERT_TRUE(deepest);
  DiagnosticCollector diagnostics(context);
  EXPECT_FALSE(parseType(nestedType(DI::kMaxParseNesting + 1), &context));
  ASSERT_FALSE(diagnostics.messages.empty());
  EXPECT_EQ(diagnostics.messages.front(), "debug info nested deeper than 200 levels");
}

TEST_F(DebugInfoReadingTest, BytecodeKeepsEveryKind) {
  auto file = DI::FileAttr::get(&context, "a.py", "src", "00");
  auto unit = DI::CompileUnitAttr::get(&context, "py", file, "p", true, "-g", {file});
  auto subprogram = DI::SubprogramAttr::get(&context, DI::UnresolvedType::get(b.getI8Type()),
                                            unit, file, "f", "_f", DI::SubprogramFlags::Pure);
  auto entry = DI::MetadataAttr::get(
      &context, "op_id", cast<DI::MetadataAttrInterface>(b.getI64IntegerAttr(3)));
  auto basic = DI::BasicType::get(&context, 0x24, 0x4, "f", 32);
  auto line = src("src/a.py");
  Attribute attrs[] = {
      file,
      unit,
      entry,
      subprogram,
      DI::LocalVariableAttr::get(&context, basic, "x", line, SymbolRefAttr::get(&context, "f"),
                                 4294967295u, DI::DIFlags::Public | DI::DIFlags::Vector),
      DI::LocationAttr::get(line, subprogram, DI::LocationAttr::get(src("b.py"), b.getUnitAttr()),
                            {DI::LocationAttr::get(src("c.py"), SymbolRefAttr::get(&context, "g"))},
                            {entry}),
      DI::MetadataLocationAttr::get({entry}),
      DI::BoundsAttr::get(&context, -2147483647 - 1, -1, 2147483647, 0),
      TypeAttr::get(DI::DerivedType::get(&context, 0xf, "p", 64, 64, 0, basic)),
      TypeAttr::get(DI::CompositeType::get(&context, DI::kTensorTypeTag, "t",
                                           SymbolRefAttr::get(&context, "f"), line, 64, 32, {},
                                           DI::DIFlags::Zero, {})),
      TypeAttr::get(DI::CompositeType::get(&context, 0x13, "s", SymbolRefAttr::get(&context, "f"),
                                           line, 8, 8, basic, DI::DIFlags::FwdDecl,
                                           {DI::BoundsAttr::get(&context, 2, 0, 0, 0)})),
  };
  for (Attribute attr : attrs) {
    OwningOpRef<ModuleOp> read = bytecodeRoundTrip(attr);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)->getAttr("t.a"), attr);
  }
}

// Bytes that hold a value no verifying builder would make are refused.
TEST_F(DebugInfoReadingTest, BytecodeRefusesValuesThatDoNotVerify) {
  auto file = DI::FileAttr::get(&context, "a.py", "src", "");
  auto subprogram = DI::SubprogramAttr::get(&context, b.getNoneType(), b.getUnitAttr(), file,
                                            "f", "f", DI::SubprogramFlags{});
  struct RefusalCase {
    Attribute attr;
    const char *message;
  };
  const RefusalCase cases[] = {
      {DI::LocationAttr::get(src("a.py"), subprogram),
       "inconsistent filenames, expected the source \"a.py\" to match the enclosing scope "
       "\"src/a.py\""},
      {DI::SubprogramAttr::get(&context, b.getNoneType(), b.getStringAttr("cu"), file, "f", "f",
                               DI::SubprogramFlags{}),
       "expected the scope to be a symbol ref or inlined scope"},
      {DI::LocalVariableAttr::get(&context, b.getNoneType(), "x", src("a.py"),
                                  SymbolRefAttr::get(&context, "f"), 0,
                                  static_cast<DI::DIFlags>(0x20000)),
       "invalid mlir::QUIB::DebugInfo::DIFlags value 131072"},
  };
  for (const RefusalCase &c : cases) {
    DiagnosticCollector diagnostics(context);
    EXPECT_FALSE(bytecodeRoundTrip(c.attr));
    EXPECT_NE(std::find(diagnostics.messages.begin(), diagnostics.messages.end(), c.message),
              diagnostics.messages.end())
        << c.message;
  }
}

TEST_F(DebugInfoReadingTest, DebugInfoTypesAreACategory) {
  Type f32 = b.getF32Type();
  auto basic = DI::BasicType::get(&context, 0, 0, "f", 32);
  Type kinds[] = {DI::UnresolvedType::get(f32), basic,
                  DI::DerivedType::get(&context, 0, "p", 64, 64, 0, basic),
                  DI::CompositeType::get(&context, 0, "t", SymbolRefAttr::get(&context, "f"),
                                         src("a.py"), 0, 0, {}, DI::DIFlags::Zero, {})};
  for (Type kind : kinds)
    EXPECT_TRUE(isa<DI::DIType>(kind));
  EXPECT_FALSE(isa<DI::DIType>(f32));
  EXPECT_FALSE(isa<DI::DIType>(RankedTensorType::get({2}, f32)));
  EXPECT_EQ(DI::UnresolvedType::get(f32), DI::UnresolvedType::get(&context, f32));
  EXPECT_FALSE(cast<DI::CompositeType>(kinds[3]).getBaseType());
}

// The builders take any number; numbers without a DWARF name and composite
// types without elements still read back from their printed form.
TEST_F(DebugInfoReadingTest, TypesFromBuildersReadBack) {
  struct PrintedCase {
    Type type;
    const char *text;
  };
  SymbolRefAttr scope = SymbolRefAttr::get(&context, "f");
  const PrintedCase cases[] = {
      {DI::BasicType::get(&context, 0xC000, 0x4, "t", 8),
       "!debuginfo.basic<dwTag = DW_TAG_ORVEL_tensor_type, dwEncoding = DW_ATE_float, name = "
       "\"t\", sizeInBits = 8>"},
      {DI::BasicType::get(&context, 0xC001, 0xfe, "u", 8),
       "!debuginfo.basic<dwTag = DW_TAG_unknown_c001, dwEncoding = DW_ATE_unknown_fe, name = "
       "\"u\", sizeInBits = 8>"},
      {DI::CompositeType::get(&context, 0, "e", scope, src("a.py"), 0, 0, {}, DI::DIFlags::Zero,
                              {}),
       "!debuginfo.composite<name = \"e\", scope = @f, line = loc(\"a.py\":1:1), sizeInBits = 0, "
       "alignInBits = 0, elements = >"},
  };
  for (const PrintedCase &c : cases) {
    std::string text;
    llvm::raw_string_ostream(text) << c.type;
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(parseType(text, &context), c.type) << text;
  }
}

} // namespace
