// Types of the model dialect.

#include "TarselDialectTestSupport.h"

#include "mlir/AsmParser/AsmParser.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

using TypesTest = ModelDialectTest;

TEST_F(TypesTest, TokenAndOpaqueAreSingletons) {
  EXPECT_EQ(parseType("!tarsel.token", &context), TokenType::get(&context));
  EXPECT_EQ(parseType("!tarsel.token", &context), parseType("!tarsel.token", &context));
  EXPECT_EQ(parseType("!tarsel.opaque", &context), tarsel::OpaqueType::get(&context));
  EXPECT_NE(Type(TokenType::get(&context)), Type(tarsel::OpaqueType::get(&context)));
}

TEST_F(TypesTest, ImageSizes) {
  auto image = dyn_cast_or_null<ImageType>(
      parseType("!tarsel.image<<k32BGRA> x 1080 x 1920>", &context));
  ASSERT_TRUE(image);
  auto i64 = IntegerType::get(&context, 64);
  EXPECT_EQ(image.getHeight(), IntegerAttr::get(i64, 1080));
  EXPECT_EQ(image.getWidth(), IntegerAttr::get(i64, 1920));
  EXPECT_EQ(image.getFourCC().getValue(), 1111970369u);
  EXPECT_FALSE(image.getImageConstraints());
  EXPECT_NE(Type(image), parseType("!tarsel.image<<k32BGRA> x 1920 x 1080>", &context));

  std::string text;
  llvm::raw_string_ostream os(text);
  os << image;
  EXPECT_EQ(parseType(text, &context), image) << text;
}

TEST_F(TypesTest, ImageVerifier) {
  auto fourCC = FourCCAttr::get(&context, FourCCCode::k32BGRA);
  auto i8 = IntegerType::get(&context, 8);
  auto i64 = IntegerType::get(&context, 64);
  auto size = [&](Type type, int64_t value) -> TypedAttr {
    return IntegerAttr::get(type, value);
  };
  TypedAttr symbolic = param::ParamRefAttr::get(&context, "h", i64);
  TypedAttr floatSize = FloatAttr::get(Float32Type::get(&context), 2.0);
  struct Case {
    TypedAttr height, width;
    const char *message; // null when valid
  };
  const Case cases[] = {
      {size(i64, 2), size(i64, 3), nullptr},
      {symbolic, size(i64, 3), nullptr},
      {size(i64, 0), size(i64, 3), "expected height to be positive, got 0"},
      {size(i8, -1), size(i64, 3), "expected height to be positive, got -1"},
      {size(i64, 2), size(i64, -5), "expected width to be positive, got -5"},
      {size(i64, 2), floatSize, "expected width to be an integer type, got f32"},
      {floatSize, size(i64, 0), "expected height to be an integer type, got f32"},
  };
  for (const Case &c : cases) {
    messages.clear();
    Type type = ImageType::getChecked(errorAtUnknown(), &context, fourCC,
                                      c.height, c.width, Attribute());
    if (c.message) {
      EXPECT_FALSE(type);
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(type);
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST_F(TypesTest, ImageSubElements) {
  auto fourCC = FourCCAttr::get(&context, FourCCCode::k24RGB);
  auto i64 = IntegerType::get(&context, 64);
  TypedAttr height = IntegerAttr::get(i64, 4), width = IntegerAttr::get(i64, 8);
  auto constraints = StringAttr::get(&context, "fixed");
  auto visited = [](Type type) {
    std::vector<Attribute> attrs;
    type.walkImmediateSubElements([&](Attribute attr) { attrs.push_back(attr); },
                                  [](Type) {});
    return attrs;
  };
  EXPECT_EQ(visited(ImageType::get(&context, fourCC, height, width, nullptr)),
            (std::vector<Attribute>{fourCC, height, width}));
  EXPECT_EQ(visited(ImageType::get(&context, fourCC, height, width, constraints)),
            (std::vector<Attribute>{fourCC, height, width, constraints}));

  // Replacing the sizes keeps them typed.
  auto image = ImageType::get(&context, fourCC, height, width, nullptr);
  TypedAttr wider = IntegerAttr::get(i64, 16);
  Type replaced = image.replaceImmediateSubElements(
      {fourCC, height, wider}, {});
  EXPECT_EQ(replaced, ImageType::get(&context, fourCC, height, wider, nullptr));
}

TEST_F(TypesTest, SymbolReferences) {
  auto plain = dyn_cast_or_null<SymbolRefType>(
      parseType("!tarsel.symbol_ref<@graph>", &context));
  ASSERT_TRUE(plain);
  EXPECT_TRUE(isa<param::ParamConstantAttr>(plain.getParam()));
  EXPECT_EQ(plain.getSymbolRef(), FlatSymbolRefAttr::get(&context, "graph"));

  auto bound = dyn_cast_or_null<SymbolRefType>(
      parseType("!tarsel.symbol_ref<@graph<f32>>", &context));
  ASSERT_TRUE(bound);
  EXPECT_TRUE(isa<param::ParamBindAttr>(bound.getParam()));
  EXPECT_EQ(bound.getSymbolRef(), FlatSymbolRefAttr::get(&context, "graph"));

  EXPECT_FALSE(SymbolRefType::getChecked(errorAtUnknown(), &context,
                                         TypedAttr(StringAttr::get(&context, "graph"))));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "expected a parameter expression of type `symbol`"});
}

TEST_F(TypesTest, HandlesAndAsyncValuesWrapATypes) {
  auto f32 = Float32Type::get(&context);
  EXPECT_EQ(HandleType::get(&context, f32).getInnerType(), f32);
  EXPECT_EQ(parseType("!tarsel.async.value<f32>", &context),
            AsyncValueType::get(&context, f32));
  EXPECT_NE(Type(HandleType::get(&context, f32)),
            Type(AsyncValueType::get(&context, f32)));
}

} // namespace
} // namespace TarselModelDialectTests
