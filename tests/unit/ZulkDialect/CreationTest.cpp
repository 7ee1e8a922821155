// Loading the program dialect and building its ops in code. Ops without
// results are built from attributes with an empty list of result types.

#include "ZulkDialectTestSupport.h"

#include "compiler/dialects/zulk/ZulkCreation.h"
#include "compiler/dialects/zulk/ZulkRegistration.h"

#include "mlir/IR/Verifier.h"

using namespace mlir;
using namespace mlir::zulk;

namespace ZulkDialectTests {
namespace {

TEST(ZulkDialectLoading, LoadsTheModelAndImportDialects) {
  DialectRegistry registry;
  registerZulkDialect(registry);
  MLIRContext context(registry);
  EXPECT_FALSE(context.getLoadedDialect("tarsel"));
  ASSERT_TRUE(context.getOrLoadDialect<ZULKDialect>());
  EXPECT_TRUE(context.getLoadedDialect("tarsel"));
  EXPECT_TRUE(context.getLoadedDialect("udml"));
}

class CreationTest : public ZulkDialectTest {};

TEST_F(CreationTest, AFunctionBuiltInCodeVerifies) {
  Location location = UnknownLoc::get(&context);
  OwningOpRef<ModuleOp> module = ModuleOp::create(location);
  ImplicitLocOpBuilder builder(location, &context);
  builder.setInsertionPointToEnd(module->getBody());
  Type reg = RegisterType::get(&context);
  Attribute out = udml::IntentAttr::get(&context, udml::Intent::Out);

  auto segment = makeDataSegmentOpWithTypes(builder, TypeRange{});
  builder.setInsertionPointToEnd(&segment.getRegion().emplaceBlock());
  auto data = makeDataRecordOpWithTypes(builder, TypeRange{}, builder.getDenseI8ArrayAttr({1, 2}), uint64_t(4));
  builder.setInsertionPointAfter(segment);
  makeSymbolOpWithTypes(builder, TypeRange{}, "k",
               SymbolAttr::get(&context, SymbolKind::kernel, "k", TypeRange{reg},
                               TypeRange{reg}, ArrayRef<Attribute>{out},
                               ArrayRef<NamedAttribute>{}));
  makeSymbolOpWithTypes(builder, TypeRange{}, "main",
               SymbolAttr::get(&context, SymbolKind::function, "main",
                               TypeRange{reg}, TypeRange{reg},
                               ArrayRef<Attribute>{out}, ArrayRef<NamedAttribute>{}));
  auto function = makeFunctionOpWithTypes(builder, TypeRange{}, "main",
                                 FunctionType::get(&context, {reg, reg}, {}),
                                 uint16_t(1));
  Block &body = function.getRegion().emplaceBlock();
  body.addArguments({reg, reg}, {location, location});
  builder.setInsertionPointToEnd(&body);
  Value temporary = makeValueOpFromOperands(builder, ValueRange{}).getResult();
  auto entry = makeRegionOpWithTypes(builder, TypeRange{}, "default_entrypoint");
  builder.setInsertionPointToEnd(&entry.getRegion().emplaceBlock());
  makeLoadDsOpWithTypes(builder, TypeRange{}, DataRefAttr::get(&context, 0, 0, 0), temporary);
  auto call = makeCallOpWithTypes(builder, TypeRange{}, "k", ValueRange{body.getArgument(0)},
                         ValueRange{temporary}, ArrayAttr(), ArrayAttr(), true);
  makeMoveOp(builder, temporary, body.getArgument(1));
  makeGetContextOp(builder, body.getArgument(0), APInt(64, 2), temporary);

  EXPECT_TRUE(succeeded(verify(*module))) << messages.front();
  EXPECT_TRUE(call.getIsDispatch());
  EXPECT_EQ(call.getIns().size(), 1u);
  EXPECT_EQ(call.getOuts().size(), 1u);
  EXPECT_EQ(call.getArgOperands().size(), 2u);
  EXPECT_TRUE(call.getArgAttrs().empty());
  EXPECT_EQ(data.getAlignment(), 4u);
  EXPECT_EQ(data.getAlignmentAttr().getType(), IntegerType::get(&context, 64));
  EXPECT_EQ(segment.getSize(), 2u);
}

} // namespace
} // namespace ZulkDialectTests
