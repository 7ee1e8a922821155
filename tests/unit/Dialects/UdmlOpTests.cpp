// Builders, properties and interface answers of the udml ops, and flat
// symbol names.

#include "DialectTestSupport.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/Verifier.h"

using namespace mlir;
using namespace mlir::udml;
using TarselDialectTests::DiagnosticCollector;

namespace {

class UdmlOpTest : public TarselDialectTests::DialectTest {
protected:
  OpBuilder b{&context};
};

TEST_F(UdmlOpTest, FlattenSymbolRefToName) {
  struct Case {
    SymbolRefAttr ref;
    const char *flat;
  };
  auto nested = [&](StringRef root, std::vector<StringRef> names) {
    SmallVector<FlatSymbolRefAttr> refs;
    for (StringRef name : names)
      refs.push_back(FlatSymbolRefAttr::get(&context, name));
    return SymbolRefAttr::get(&context, root, refs);
  };
  const Case cases[] = {
      {nested("a", {"b", "c"}), "a_b_c"},
      {nested("a", {}), "a"},
      {nested("a_b", {}), "a_b"},
      {nested("a", {"b"}), "a_b"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(flattenSymbolRefToName(c.ref).getValue(), c.flat);
}

TEST_F(UdmlOpTest, BuiltOpsCarryTheirDefaults) {
  auto module = ModuleOp::create(b.getUnknownLoc());
  b.setInsertionPointToEnd(module.getBody());
  auto ns = NamespaceOp::create(b, b.getUnknownLoc(), b.getStringAttr("ns"),
                                param::ParamDeclArrayAttr());
  ns.getBodyRegion().emplaceBlock();
  EXPECT_TRUE(ns.getParamDeclsAttr());
  EXPECT_TRUE(ns.getParamDecls().empty());

  b.setInsertionPointToEnd(&ns.getBodyRegion().front());
  auto func = FuncOp::create(b, b.getUnknownLoc(), b.getStringAttr("f"),
                               TypeAttr::get(b.getFunctionType({}, {b.getI32Type()})),
                               UnitAttr(), UnitAttr(), param::ParamDeclArrayAttr(), ArrayAttr(),
                               ArrayAttr());
  EXPECT_TRUE(func.getParamDeclsAttr());
  Block *body = b.createBlock(&func.getBody());
  b.setInsertionPointToEnd(body);
  auto call = CallOp::create(b, b.getUnknownLoc(), func, ValueRange());
  ReturnOp::create(b, b.getUnknownLoc(), call.getResults());

  // The callee path names the enclosing namespace; the lifecycle defaults
  // to stateless.
  EXPECT_EQ(call.getCalleeSymbol(),
            SymbolRefAttr::get(&context, "ns", {FlatSymbolRefAttr::get(&context, "f")}));
  EXPECT_EQ(call.getLifecyclePhases(), LifecyclePhase::Stateless);
  EXPECT_EQ(call.getResultTypes(), TypeRange(b.getI32Type()));
  EXPECT_TRUE(succeeded(verify(module)));
  module->erase();
}

TEST_F(UdmlOpTest, BuiltContainerNeedsItsBlock) {
  auto module = ModuleOp::create(b.getUnknownLoc());
  b.setInsertionPointToEnd(module.getBody());
  auto cls = ClassOp::create(b, b.getUnknownLoc(), "C", /*extern_c=*/true);
  EXPECT_TRUE(cls.getParamDecls().empty());
  EXPECT_TRUE(cls.getExternC());
  DiagnosticCollector diagnostics(context);
  EXPECT_TRUE(failed(verify(module)));
  EXPECT_EQ(diagnostics.messages,
            (std::vector<std::string>{"'udml.class' op region #0 ('bodyRegion') failed to "
                                      "verify constraint: region with 1 blocks"}));
  cls.getBodyRegion().emplaceBlock();
  EXPECT_TRUE(succeeded(verify(module)));
  module->erase();
}

TEST_F(UdmlOpTest, SetCalleeFromCallableDropsBindings) {
  auto module = parse(R"(
    udml.func @f<T: !param.type>()
    udml.func @g() {
      udml.call @f<i32>() : () -> ()
      udml.call <#param.bind<#param.ref<F> : !param.symbol, [i32]> : !param.symbol>() : () -> ()
      udml.return
    })");
  ASSERT_TRUE(module);
  auto calls = function(*module, "g").getBody().front().getOps<CallOp>();
  std::vector<CallOp> list(calls.begin(), calls.end());
  ASSERT_EQ(list.size(), 2u);
  ASSERT_TRUE(isa<param::ParamBindAttr>(list[0].getCallee()));
  auto h = SymbolRefAttr::get(&context, "h");
  cast<CallOpInterface>(list[0].getOperation()).setCalleeFromCallable(h);
  EXPECT_EQ(list[0].getCallee(), TypedAttr(param::ParamConstantAttr::get(h)));

  // A callee that is still a parameter expression names no callable.
  auto unresolved = cast<CallOpInterface>(list[1].getOperation());
  EXPECT_TRUE(unresolved.getCallableForCallee().isNull());
  EXPECT_EQ(unresolved.resolveCallable(), nullptr);
}

TEST_F(UdmlOpTest, CanDiscardOnUseEmpty) {
  auto module = parse(R"(
    udml.func @declaration()
    udml.func extern_c @external() attributes {sym_visibility = "private"} { udml.return }
    udml.func @public_definition() { udml.return }
    udml.func @private_definition() attributes {sym_visibility = "private"} { udml.return }
  )");
  ASSERT_TRUE(module);
  struct Case {
    const char *name;
    bool discardable;
  };
  for (Case c : {Case{"declaration", false}, Case{"external", false},
                 Case{"public_definition", false}, Case{"private_definition", true}}) {
    SCOPED_TRACE(c.name);
    auto symbol = cast<SymbolOpInterface>(function(*module, c.name).getOperation());
    EXPECT_EQ(symbol.canDiscardOnUseEmpty(), c.discardable);
    EXPECT_FALSE(symbol.isDeclaration());
  }
}

TEST_F(UdmlOpTest, PropertiesDictionary) {
  auto module = parse(R"(
    udml.func @f() {
      udml.placeholder "a.b"() : () -> ()
      udml.return
    })");
  ASSERT_TRUE(module);
  Operation *placeholder = first<PlaceholderOp>(*module).getOperation();
  DictionaryAttr dict = cast<DictionaryAttr>(placeholder->getPropertiesAsAttribute());
  EXPECT_EQ(dict.get("opname"), Attribute(b.getStringAttr("a.b")));
  EXPECT_FALSE(dict.get("keep_placeholder"));

  DiagnosticCollector diagnostics(context);
  auto emit = [&] { return placeholder->emitError(); };
  EXPECT_TRUE(failed(placeholder->setPropertiesFromAttribute(b.getI32IntegerAttr(1), emit)));
  EXPECT_TRUE(failed(placeholder->setPropertiesFromAttribute(
      b.getDictionaryAttr({b.getNamedAttr("opname", b.getUnitAttr())}), emit)));
  // An extra key is ignored; a missing one leaves the property as it was.
  EXPECT_TRUE(succeeded(placeholder->setPropertiesFromAttribute(
      b.getDictionaryAttr({b.getNamedAttr("unrelated", b.getUnitAttr())}), emit)));
  EXPECT_EQ(cast<PlaceholderOp>(placeholder).getOpname(), "a.b");
  EXPECT_EQ(diagnostics.messages,
            (std::vector<std::string>{"expected DictionaryAttr to set properties",
                                      "Invalid attribute `opname` in property conversion: unit"}));

  // Setting an inherent attribute of the wrong kind clears it.
  placeholder->setInherentAttr(b.getStringAttr("opname"), b.getUnitAttr());
  EXPECT_TRUE(failed(verify(placeholder)));
  EXPECT_EQ(diagnostics.messages.back(), "'udml.placeholder' op requires attribute 'opname'");
}

} // namespace
