// Attributes, enumerations and the dialect object of the model dialect.

#include "TarselDialectTestSupport.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/IR/Location.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

std::string printed(Attribute attr) {
  std::string text;
  llvm::raw_string_ostream os(text);
  os << attr;
  return text;
}

using AttributesTest = ModelDialectTest;

TEST(ModelDialectLoading, LoadingTheDialectLoadsTheParameterDialectFirst) {
  DialectRegistry registry;
  registry.insert<TarselDialect>();
  MLIRContext fresh(registry);
  EXPECT_EQ(fresh.getLoadedDialect("param"), nullptr);
  fresh.getOrLoadDialect<TarselDialect>();
  EXPECT_NE(fresh.getLoadedDialect("param"), nullptr);
}

TEST_F(AttributesTest, DialectSettings) {
  auto *dialect = context.getLoadedDialect<TarselDialect>();
  ASSERT_NE(dialect, nullptr);

  EXPECT_FALSE(dialect->getConstantFoldFilter());
  EXPECT_EQ(dialect->getConstantHashingMode(), 0u);
  dialect->setConstantFoldFilter([](Operation *) { return false; });
  dialect->setConstantHashingMode(2);
  ASSERT_TRUE(dialect->getConstantFoldFilter());
  EXPECT_FALSE(dialect->getConstantFoldFilter()(nullptr));
  EXPECT_EQ(dialect->getConstantHashingMode(), 2u);
}

TEST_F(AttributesTest, FourCCCodesPrintAsNamesQuotedTextOrNumbers) {
  struct Case {
    uint32_t code;
    const char *text;
  };
  const Case cases[] = {
      {0, "#tarsel.fourcc<kUnknown>"},
      {24, "#tarsel.fourcc<k24RGB>"},
      {1111970369, "#tarsel.fourcc<k32BGRA>"},
      {2033463856, "#tarsel.fourcc<k420YpCbCr8Planar>"},
      {0x52474241, "#tarsel.fourcc<\"RGBA\">"},
      {1234, "#tarsel.fourcc<1234>"},
      {0x80424344, "#tarsel.fourcc<2151826244>"},
      // A quote or a backslash would not read back between quotes.
      {0x41224243, "#tarsel.fourcc<1092764227>"},
      {0x415C4243, "#tarsel.fourcc<1096565315>"},
  };
  for (const Case &c : cases) {
    auto attr = FourCCAttr::get(&context, c.code);
    EXPECT_EQ(printed(attr), c.text);
    EXPECT_EQ(parseAttribute(c.text, &context), attr) << c.text;
  }
}

TEST_F(AttributesTest, FourCCFromFourCharacters) {
  EXPECT_EQ(FourCCAttr::get(&context, StringRef("BGRA")).getValue(), 1111970369u);
  EXPECT_EQ(FourCCAttr::get(&context, StringRef("\x80" "BCD")).getValue(),
            0x80424344u);
  EXPECT_FALSE(FourCCAttr::get(&context, StringRef("abc")));
  EXPECT_FALSE(FourCCAttr::get(&context, StringRef("abcde")));
  EXPECT_EQ(FourCCAttr::get(&context, FourCCCode::k32ARGB).getValue(), 32u);
  EXPECT_EQ(FourCCAttr::get(&context, 7u).getElementType(),
            IntegerType::get(&context, 8, IntegerType::Unsigned));
}

TEST_F(AttributesTest, EnumerationConversions) {
  EXPECT_EQ(stringifyPaddingMode(PaddingMode::circular), "circular");
  EXPECT_EQ(static_cast<uint32_t>(*symbolizePaddingMode("symmetric")), 4u);
  EXPECT_EQ(static_cast<uint32_t>(*symbolizeInterpolationMode("nearest_neighbor")),
            1u);
  EXPECT_FALSE(symbolizeApproximate("Tanh"));
  EXPECT_EQ(symbolizeApproximate("tanh"), Approximate::tanh);
  EXPECT_EQ(symbolizeScatterMode(6u), ScatterMode::min);
  EXPECT_FALSE(symbolizeScatterMode(7u));
  EXPECT_EQ(stringifyScatterMode(static_cast<ScatterMode>(9)), "");
  EXPECT_EQ(symbolizeFourCCCode(24u), FourCCCode::k24RGB);
  EXPECT_FALSE(symbolizeFourCCCode(25u));
  EXPECT_EQ(symbolizeCompressionScheme("bsr"), CompressionScheme::bsr);
  EXPECT_EQ(symbolizeScanOpCombiner(3u), ScanOpCombiner::max);
}

TEST_F(AttributesTest, KeywordValuedAttributes) {
  auto padding = PaddingModeAttr::get(&context, PaddingMode::reflect);
  EXPECT_EQ(printed(padding), "#tarsel.padding_mode<reflect>");
  EXPECT_EQ(padding, PaddingModeAttr::get(&context, PaddingMode::reflect));
  EXPECT_EQ(padding.getValue(), PaddingMode::reflect);
  // A value outside the cases prints an empty body.
  EXPECT_EQ(printed(PaddingModeAttr::get(&context, static_cast<PaddingMode>(8))),
            "#tarsel.padding_mode<>");
}

TEST_F(AttributesTest, IntegerBackedEnumerationViews) {
  auto i32 = IntegerType::get(&context, 32);
  auto i64 = IntegerType::get(&context, 64);
  EXPECT_FALSE(isa<CompressionSchemeAttr>(IntegerAttr::get(i32, 5)));
  EXPECT_TRUE(isa<CompressionSchemeAttr>(IntegerAttr::get(i32, 4)));
  EXPECT_EQ(cast<CompressionSchemeAttr>(IntegerAttr::get(i32, 4)).getValue(),
            CompressionScheme::bsr);
  EXPECT_FALSE(isa<ScanOpCombinerAttr>(IntegerAttr::get(i64, 1)));
  EXPECT_TRUE(isa<ScanOpCombinerAttr>(IntegerAttr::get(i32, 1)));
  EXPECT_EQ(ScanOpCombinerAttr::get(&context, ScanOpCombiner::product),
            IntegerAttr::get(i32, 1));
}

TEST_F(AttributesTest, SparseEncodingConstructors) {
  // The short constructors default both widths to 32, which a bitmask
  // encoding refuses.
  auto csr = TarselSparseTensorEncodingAttr::get(&context, CompressionScheme::csr);
  EXPECT_EQ(csr.getPosWidth(), 32u);
  EXPECT_EQ(csr.getCrdWidth(), 32u);
  EXPECT_FALSE(csr.getNumNonZero().has_value());
  EXPECT_TRUE(csr.getBlockSize().empty());

  EXPECT_FALSE(TarselSparseTensorEncodingAttr::getChecked(
      errorAtUnknown(), &context, CompressionScheme::bitmask));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "For Bitmask compression scheme, both posWidth and "
                          "crdWidth must be equal to 1."});

  auto absent = TarselSparseTensorEncodingAttr::get(&context, CompressionScheme::coo,
                                                    16u, 16u);
  auto zero = TarselSparseTensorEncodingAttr::get(
      &context, CompressionScheme::coo, uint64_t(0), 16u, 16u);
  EXPECT_NE(absent, zero);
  EXPECT_EQ(zero.getNumNonZero(), std::optional<uint64_t>(0));
  EXPECT_EQ(absent, TarselSparseTensorEncodingAttr::get(
                        &context, CompressionScheme::coo, 16u, 16u));
  uint64_t block[] = {2, 4};
  auto bsr = TarselSparseTensorEncodingAttr::get(&context, CompressionScheme::bsr,
                                                 ArrayRef<uint64_t>(block));
  EXPECT_EQ(bsr.getBlockSize(), ArrayRef<uint64_t>(block));
  EXPECT_EQ(printed(bsr), "#tarsel.sparse_tensor_encoding<bsr, posWidth = 32, "
                          "crdWidth = 32, blockSize = [2, 4]>");
}

TEST_F(AttributesTest, TensorEncodingChecksTheRankAndThePermutation) {
  auto f32 = Float32Type::get(&context);
  struct Case {
    std::vector<int32_t> order;
    std::vector<int64_t> shape;
    const char *message; // null when valid
  };
  const Case cases[] = {
      {{2, 0, 1}, {2, 3, 4}, nullptr},
      {{}, {}, nullptr},
      {{1, 0}, {2, 3, 4}, "encoding rank is different than tensor shape."},
      {{0, 0, 1}, {2, 3, 4}, "encoding dimension order should be permutation of the shape."},
      {{0, 1, -1}, {2, 3, 4}, "encoding dimension order should be permutation of the shape."},
  };
  for (const Case &c : cases) {
    messages.clear();
    auto encoding = TensorEncodingAttr::get(&context, c.order);
    Type type = RankedTensorType::getChecked(errorAtUnknown(), c.shape, f32,
                                             encoding);
    if (c.message) {
      EXPECT_FALSE(type);
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(type);
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST_F(AttributesTest, LocationAttributes) {
  EXPECT_FALSE(TorchLocationExtrasAttr::getChecked(errorAtUnknown(), &context,
                                                   ArrayRef<StringAttr>()));
  EXPECT_EQ(messages, std::vector<std::string>{"stack trace must not be empty"});

  auto file = StringAttr::get(&context, "model.py");
  auto method = StringAttr::get(&context, "forward");
  auto snippet = StringAttr::get(&context, "y = x + 1");
  Location loc =
      QUIBLocationFrameAttr::getLocation(&context, file, 12, method, snippet);
  auto fused = dyn_cast<FusedLoc>(loc);
  ASSERT_TRUE(fused);
  ASSERT_EQ(fused.getLocations().size(), 1u);
  auto child = dyn_cast<FileLineColLoc>(fused.getLocations()[0]);
  ASSERT_TRUE(child);
  EXPECT_EQ(child.getFilename(), "model.py");
  EXPECT_EQ(child.getLine(), 12u);
  EXPECT_EQ(child.getColumn(), 0u);
  auto frame = dyn_cast<QUIBLocationFrameAttr>(fused.getMetadata());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame.getMethod(), method);
  EXPECT_EQ(frame.getCodeSnippet(), snippet);
  EXPECT_FALSE(frame.getFrontendAttribute().has_value());

  Location withFrontend = QUIBLocationFrameAttr::getLocation(
      &context, file, 12, method, snippet, UnitAttr::get(&context));
  auto frameWithFrontend = cast<QUIBLocationFrameAttr>(
      cast<FusedLoc>(withFrontend).getMetadata());
  EXPECT_EQ(frameWithFrontend.getFrontendAttribute(),
            std::optional<Attribute>(UnitAttr::get(&context)));
  EXPECT_NE(frameWithFrontend, frame);
}

TEST_F(AttributesTest, FrameSubElementsLeaveTheFrontendAttributeAlone) {
  auto method = StringAttr::get(&context, "m");
  auto snippet = StringAttr::get(&context, "c");
  Attribute frontend = UnitAttr::get(&context);
  auto frame = QUIBLocationFrameAttr::get(&context, method, snippet, frontend);
  std::vector<Attribute> visited;
  frame.walkImmediateSubElements(
      [&](Attribute attr) { visited.push_back(attr); }, [](Type) {});
  EXPECT_EQ(visited, (std::vector<Attribute>{method, snippet}));

  auto other = StringAttr::get(&context, "n");
  auto replaced = cast<QUIBLocationFrameAttr>(
      frame.replaceImmediateSubElements({other, snippet}, {}));
  EXPECT_EQ(replaced.getMethod(), other);
  EXPECT_EQ(replaced.getFrontendAttribute(), std::optional<Attribute>(frontend));
}

TEST_F(AttributesTest, UniquingOnParameters) {
  std::string first = "libfoo", second = "libfoo";
  EXPECT_EQ(ExternAttr::get(&context, first), ExternAttr::get(&context, second));

  auto empty = DictionaryAttr::get(&context);
  auto withoutDict = CompositeDeclarationAttr::get(&context, "gelu", nullptr);
  auto withDict = CompositeDeclarationAttr::get(&context, "gelu", empty);
  EXPECT_FALSE(withoutDict.getAttributes());
  EXPECT_EQ(withDict.getAttributes(), empty);
  EXPECT_NE(withoutDict, withDict);

  auto spec = TargetSpecAttr::get(&context, "arm64", "soc1", empty);
  EXPECT_EQ(spec.getTriple(), "arm64");
  EXPECT_EQ(spec.getSoc(), "soc1");
  EXPECT_EQ(spec.getDelegateOptions(), empty);

  auto type = RankedTensorType::get({4}, Float32Type::get(&context));
  auto name = StringAttr::get(&context, "w.bin");
  auto offset = IntegerAttr::get(IntegerType::get(&context, 64), 0);
  EXPECT_EQ(FileResourceAttr::get(type, name, offset),
            FileResourceAttr::get(type, name, offset));
  EXPECT_EQ(cast<TypedAttr>(FileResourceAttr::get(type, name, offset)).getType(),
            type);
}

TEST_F(AttributesTest, OnlyLocationLikeAttributesAreKeywordPrintable) {
  auto text = StringAttr::get(&context, "f");
  Attribute keywordPrintable[] = {
      TorchLocationExtrasAttr::get(&context, {text}),
      QUIBLocationFrameAttr::get(&context, text, text, std::nullopt),
      ExternAttr::get(&context, "lib"),
  };
  for (Attribute attr : keywordPrintable)
    EXPECT_TRUE(isa<KeywordPrintableAttr>(attr)) << printed(attr);
  Attribute others[] = {
      ApproximateAttr::get(&context, Approximate::none),
      ScatterModeAttr::get(&context, ScatterMode::add),
      FourCCAttr::get(&context, 0u),
      TensorEncodingAttr::get(&context, {0}),
  };
  for (Attribute attr : others)
    EXPECT_FALSE(isa<KeywordPrintableAttr>(attr)) << printed(attr);
}

} // namespace
} // namespace TarselModelDialectTests
