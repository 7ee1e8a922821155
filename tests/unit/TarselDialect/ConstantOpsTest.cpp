// `tarsel.constant`: materialization by the dialect, inference, creation and
// the attributes and location it hands to structural hashing.

#include "ParsedModuleTest.h"

#include "compiler/dialects/tarsel/ConstantReaders.h"

#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/Verifier.h"

#include <string>
#include <utility>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

class ConstantOpTest : public ParsedModuleTest {
protected:
  TarselDialect *dialect() { return context.getLoadedDialect<TarselDialect>(); }

  /// The (name, attribute) pairs the constant hands to hashing in `mode`.
  std::vector<std::pair<std::string, Attribute>> hashed(ConstantOp constant,
                                                        uint32_t mode) {
    dialect()->setConstantHashingMode(mode);
    std::vector<std::pair<std::string, Attribute>> seen;
    constant.hashAttributes([&](StringRef name, Attribute attr) {
      seen.emplace_back(name.str(), attr);
    });
    return seen;
  }
};

TEST_F(ConstantOpTest, MaterializesOnlyTypedValuesOfTheAskedType) {
  parse("");
  Attribute i32 = builder.getI32IntegerAttr(7);
  EXPECT_EQ(dialect()->materializeConstant(builder, builder.getUnitAttr(),
                                           builder.getI32Type(), loc),
            nullptr);
  EXPECT_EQ(dialect()->materializeConstant(builder, i32, builder.getI64Type(), loc),
            nullptr);
  EXPECT_TRUE(module->getBody()->empty());

  auto tensor = cast<RankedTensorType>(type("tensor<2xsi32>"));
  auto dense = DenseElementsAttr::get(tensor, ArrayRef<int32_t>{1, -2});
  for (std::pair<Attribute, Type> asked :
       {std::pair<Attribute, Type>{i32, builder.getI32Type()},
        std::pair<Attribute, Type>{dense, tensor}}) {
    auto constant = dyn_cast_or_null<ConstantOp>(dialect()->materializeConstant(
        builder, asked.first, asked.second, loc));
    ASSERT_TRUE(constant);
    EXPECT_EQ(constant.getValueAttr(), asked.first);
    EXPECT_EQ(constant.getType(), asked.second);
    EXPECT_TRUE(succeeded(verify(constant)));
  }
}

TEST_F(ConstantOpTest, InferenceNeedsAValueAndNoOperands) {
  parse(R"mlir(%s = "test.source"() {name = "s"} : () -> tensor<2xsi32>)mlir");
  ConstantOp::Properties properties;
  SmallVector<Type> inferred;
  auto infer = [&](ValueRange operands, std::optional<Location> at) {
    inferred.clear();
    messages.clear();
    return ConstantOp::inferReturnTypes(&context, at, operands, DictionaryAttr(),
                                        &properties, RegionRange(), inferred);
  };
  EXPECT_TRUE(failed(infer({}, loc)));
  EXPECT_EQ(messages, std::vector<std::string>{"no value attribute provided"});
  EXPECT_TRUE(failed(infer({}, std::nullopt)));
  EXPECT_TRUE(messages.empty());

  properties.value = builder.getF32FloatAttr(1.5f);
  EXPECT_TRUE(failed(infer(value("s"), loc)));
  EXPECT_EQ(messages, std::vector<std::string>{"expected no operands"});
  EXPECT_TRUE(succeeded(infer({}, loc)));
  EXPECT_EQ(inferred, SmallVector<Type>{builder.getF32Type()});
}

TEST_F(ConstantOpTest, CreationFunctionsTakeTheValuesType) {
  parse("");
  auto type = cast<RankedTensorType>(this->type("tensor<3xui8>"));
  TypedAttr dense = cast<TypedAttr>(DenseElementsAttr::get(type, ArrayRef<uint8_t>{1, 2, 3}));
  NamedAttribute named = builder.getNamedAttr("value", dense);
  ImplicitLocOpBuilder here(loc, builder);
  SmallVector<ConstantOp> made = {
      makeConstantOpAtImplicitLoc(here, dense),
      makeConstantOpWithType(builder, loc, type, dense),
      makeConstantOpFromOperands(builder, loc, ValueRange{}, {named}),
      tryMakeConstantOp(builder, loc, ValueRange{}, {named}),
  };
  for (ConstantOp constant : made) {
    ASSERT_TRUE(constant);
    EXPECT_EQ(constant.getType(), type);
    EXPECT_EQ(constant.getValueAttr(), dense);
  }
  EXPECT_TRUE(messages.empty());

  // The failable form reports a missing or untyped value and builds nothing.
  size_t built = module->getBody()->getOperations().size();
  EXPECT_FALSE(tryMakeConstantOp(builder, loc, ValueRange{}));
  EXPECT_FALSE(tryMakeConstantOp(builder, loc, ValueRange{},
                                 {builder.getNamedAttr("value", builder.getUnitAttr())}));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "no value attribute provided",
                          "Invalid attribute `value` in property conversion: unit"}));
  EXPECT_EQ(module->getBody()->getOperations().size(), built);
}

TEST_F(ConstantOpTest, HashingModesChooseTheAttributes) {
  parse(R"mlir(
    %d = tarsel.constant dense<[1, 2]> : tensor<2xsi32> {name = "d"}
    %r = tarsel.constant dense_resource<blob> : tensor<2xsi32> {name = "r"}
    {-#
      dialect_resources: {
        builtin: {
          blob: "0x040000000100000002000000"
        }
      }
    #-}
  )mlir");
  auto names = [](const std::vector<std::pair<std::string, Attribute>> &pairs) {
    std::vector<std::string> out;
    for (const auto &pair : pairs)
      out.push_back(pair.first);
    return out;
  };
  auto dense = cast<ConstantOp>(op("d"));
  auto resource = cast<ConstantOp>(op("r"));
  using Names = std::vector<std::string>;
  // The attributes in name order, the value among them.
  std::vector<std::pair<std::string, Attribute>> all = hashed(dense, 0);
  EXPECT_EQ(names(all), (Names{"name", "value"}));
  EXPECT_EQ(all.back().second, dense.getValueAttr());
  EXPECT_EQ(names(hashed(resource, 0)), (Names{"name", "value"}));
  EXPECT_EQ(names(hashed(dense, 1)), (Names{"name", "value"}));
  EXPECT_EQ(names(hashed(resource, 1)), (Names{"name"}));
  EXPECT_EQ(names(hashed(dense, 2)), (Names{"name"}));
  EXPECT_EQ(names(hashed(resource, 2)), (Names{"name"}));
}

TEST_F(ConstantOpTest, LocationHashedAsItsPrintedText) {
  parse("");
  ConstantOp constant = makeConstantOpWithType(
      builder, FileLineColLoc::get(&context, "model.py", 3, 4), builder.getI32Type(),
      builder.getI32IntegerAttr(1));
  std::vector<std::string> texts;
  constant.hashLocation([&](StringRef text) { texts.push_back(text.str()); });
  EXPECT_EQ(texts, std::vector<std::string>{"loc(\"model.py\":3:4)"});
}

using ConstantOpDeathTest = ConstantOpTest;

TEST_F(ConstantOpDeathTest, AnUnknownHashingModeStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  parse(R"mlir(%c = tarsel.constant dense<1> : tensor<si32> {name = "c"})mlir");
  auto constant = cast<ConstantOp>(op("c"));
  EXPECT_DEATH(hashed(constant, 3), "unhandled switch case");
}

} // namespace
} // namespace TarselModelDialectTests
