// Builders of the parameter dialect, the binding check and the substitution
// of bindings into parametric ops.

#include "DialectTestSupport.h"

#include "mlir/IR/AttrTypeSubElements.h"
#include "mlir/IR/Builders.h"

using namespace mlir;
using namespace mlir::param;
using TarselDialectTests::DiagnosticCollector;

namespace {

class ParamTest : public TarselDialectTests::DialectTest {
protected:
  Builder b{&context};
  Type typeType() { return ParamTypeType::get(&context); }
  Type symbolType() { return ParamSymbolType::get(&context); }
  ParamDeclAttr decl(StringRef name, Type type) {
    return ParamDeclAttr::get(&context, name, type, Attribute());
  }
  TypedAttr ref(StringRef name, Type type) { return ParamRefAttr::get(&context, name, type); }
};

TEST_F(ParamTest, BindingBuilderNormalises) {
  SymbolRefAttr f = FlatSymbolRefAttr::get(&context, "f");
  TypedAttr i32 = ParamConstantAttr::get(b.getI32Type());

  // No entries: the ref itself when typed, else a constant of it.
  EXPECT_EQ(ParamBindAttr::get(&context, ref("T", typeType()), symbolType(), {}),
            ref("T", typeType()));
  EXPECT_EQ(ParamBindAttr::get(&context, f, symbolType(), {}),
            TypedAttr(ParamConstantAttr::get(f)));

  // A constant ref is unwrapped and its type replaces the given one.
  TypedAttr bound = ParamBindAttr::get(&context, ParamConstantAttr::get(f), b.getI64Type(), {i32});
  auto bind = dyn_cast<ParamBindAttr>(bound);
  ASSERT_TRUE(bind);
  EXPECT_EQ(bind.getRef(), Attribute(f));
  EXPECT_EQ(bind.getType(), symbolType());
  EXPECT_EQ(bind.getRefSymbol(), Attribute(f));
  EXPECT_TRUE(isa<ParamAttrInterface>(bound));
}

TEST_F(ParamTest, ConstantBuildersChooseTheirType) {
  EXPECT_EQ(ParamConstantAttr::get(b.getF32Type()).getType(), typeType());
  EXPECT_EQ(ParamConstantAttr::get(SymbolRefAttr::get(&context, "f")).getType(), symbolType());
  EXPECT_EQ(ParamConstantAttr::get(TypedAttr(b.getI16IntegerAttr(3))).getType(), b.getI16Type());
  ParamDeclAttr withValue = ParamDeclAttr::getFromValue("N", b.getIndexAttr(4));
  EXPECT_EQ(withValue.getType(), b.getIndexType());
  EXPECT_EQ(withValue.getValue(), Attribute(b.getIndexAttr(4)));
  EXPECT_FALSE(isa<ParamAttrInterface>(Attribute(ref("T", typeType()))));
}

TEST_F(ParamTest, ParamRefTypeOfATypeConstantIsThatType) {
  EXPECT_EQ(ParamRefType::get(ParamConstantAttr::get(b.getF32Type())), b.getF32Type());
  Type open = ParamRefType::get(ref("T", typeType()));
  ASSERT_TRUE(isa<ParamRefType>(open));

  DiagnosticCollector diagnostics(context);
  Type rejected = ParamRefType::getChecked([&] { return emitError(UnknownLoc::get(&context)); },
                                           &context, ref("N", b.getIndexType()));
  EXPECT_FALSE(rejected);
  EXPECT_EQ(diagnostics.messages,
            (std::vector<std::string>{"expected a parameter expression of type `type`"}));
}

TEST_F(ParamTest, ReplacingTheRefOfABindingKeepsItNormalised) {
  TypedAttr placeholder = ref("F", symbolType());
  auto bind = cast<ParamBindAttr>(ParamBindAttr::get(
      &context, placeholder, symbolType(), {TypedAttr(ParamConstantAttr::get(b.getI8Type()))}));
  SymbolRefAttr g = SymbolRefAttr::get(&context, "g");
  AttrTypeReplacer replacer;
  replacer.addReplacement([&](ParamRefAttr r) -> std::optional<Attribute> {
    return Attribute(ParamConstantAttr::get(g));
  });
  auto replaced = dyn_cast<ParamBindAttr>(replacer.replace(Attribute(bind)));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced.getRef(), Attribute(g));

  // A param_ref whose expression becomes a type constant becomes the type.
  Type open = ParamRefType::get(ref("T", typeType()));
  AttrTypeReplacer toType;
  toType.addReplacement([&](ParamRefAttr) -> std::optional<Attribute> {
    return Attribute(ParamConstantAttr::get(b.getF16Type()));
  });
  EXPECT_EQ(toType.replace(open), b.getF16Type());
}

struct BindingCase {
  const char *name;
  std::vector<ParamDeclAttr> decls;
  std::vector<TypedAttr> binds;
  Type type;
  Type expectedType; // null when the check fails
  std::vector<std::string> messages;
};

TEST_F(ParamTest, CheckParamBindings) {
  Type t = ParamRefType::get(ref("T", typeType()));
  TypedAttr i32 = ParamConstantAttr::get(b.getI32Type());
  TypedAttr f64 = ParamConstantAttr::get(b.getF64Type());
  FunctionType fnOfT = b.getFunctionType({t}, {t});
  FunctionType fnOfI32 = b.getFunctionType({b.getI32Type()}, {b.getI32Type()});
  const BindingCase cases[] = {
      {"nothing to compare", {}, {}, fnOfT, fnOfT, {}},
      {"no bindings leave the type", {decl("T", typeType())}, {}, fnOfT, fnOfT, {}},
      {"a type binding specialises", {decl("T", typeType())}, {i32}, fnOfT, fnOfI32, {}},
      {"a declaration typed by another parameter",
       {decl("T", typeType()), decl("V", t)}, {i32, b.getI32IntegerAttr(4)}, fnOfT, fnOfI32, {}},
      {"the first of two declarations of one name binds",
       {decl("T", typeType()), decl("T", typeType())}, {i32, f64}, fnOfT, fnOfI32, {}},
      {"a reference to an undeclared name stays",
       {decl("U", typeType())}, {i32}, fnOfT, fnOfT, {}},
      {"a binding of the wrong type",
       {decl("T", typeType()), decl("V", t)}, {i32, b.getI64IntegerAttr(4)}, fnOfT, Type(),
       {"got binding of type 'i64' for decl V of type 'i32'", "for parametric op here"}},
  };
  Location opLoc = FileLineColLoc::get(&context, "op.mlir", 1, 1);
  Location useLoc = FileLineColLoc::get(&context, "use.mlir", 2, 2);
  for (const BindingCase &c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticCollector diagnostics(context);
    Type seen;
    LogicalResult result = checkParamBindings(opLoc, useLoc, c.decls, c.binds, c.type,
                                              [&](Type specialised) {
                                                seen = specialised;
                                                return success();
                                              });
    EXPECT_EQ(succeeded(result), static_cast<bool>(c.expectedType));
    EXPECT_EQ(seen, c.expectedType);
    EXPECT_EQ(diagnostics.messages, c.messages);
  }
}

TEST_F(ParamTest, ApplyBindingsSubstitutesAndDropsDeclarations) {
  auto module = parse(R"(
    udml.class @C<T: !param.type, N: index, K: i32> {
      udml.member @m : !param.param_ref<#param.ref<T> : !param.type>
      udml.member @k : !udml.ptr<#param.bind<@g, [#param.ref<N> : index]> : !param.symbol>
    })");
  ASSERT_TRUE(module);
  auto scope = cast<ParamScopeOpInterface>(first<udml::ClassOp>(*module).getOperation());
  ParamBindings bindings;
  bindings["T"] = ParamConstantAttr::get(b.getF32Type());
  bindings["N"] = b.getIndexAttr(8);
  bindings["unknown"] = b.getIndexAttr(1);
  SmallVector<ParamBindingUse> uses;
  ASSERT_TRUE(succeeded(scope.applyParamBindings(bindings, uses)));

  ASSERT_EQ(scope.getParamDecls().size(), 1u);
  EXPECT_EQ(scope.getParamDecls()[0].getName(), "K");
  auto members = first<udml::ClassOp>(*module).getBodyRegion().front().getOps<udml::MemberOp>();
  std::vector<udml::MemberOp> list(members.begin(), members.end());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].getType(), b.getF32Type());
  auto pointer = cast<udml::PointerType>(list[1].getType());
  auto bound = cast<ParamBindAttr>(pointer.getElementType());
  EXPECT_EQ(bound.getBinds()[0], TypedAttr(b.getIndexAttr(8)));
  // The binding found in the member's attributes is recorded with its op.
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0].bind, bound);
  EXPECT_EQ(uses[0].loc, list[1].getLoc());
}

TEST_F(ParamTest, ApplyBindingsErasesNestedScopesAndKeepsNullBindings) {
  auto module = parse(R"(
    udml.namespace @N<T: !param.type> {
      udml.func @f(!param.param_ref<#param.ref<T> : !param.type>)
      udml.class @C {
      }
    })");
  ASSERT_TRUE(module);
  auto ns = first<udml::NamespaceOp>(*module);
  ParamBindings bindings;
  bindings["T"] = Attribute();
  SmallVector<ParamBindingUse> uses;
  ASSERT_TRUE(succeeded(cast<ParamScopeOpInterface>(ns.getOperation()).applyParamBindings(bindings, uses)));
  // The declaration is dropped although nothing was bound to it, and nested
  // scopes are gone without being substituted.
  EXPECT_TRUE(ns.getParamDecls().empty());
  EXPECT_TRUE(ns.getBodyRegion().front().empty());
}

TEST_F(ParamTest, VisibleDeclarationsListOutermostFirst) {
  auto module = parse(R"(
    udml.namespace @A<a: index> {
      udml.namespace @B<b: index> {
        udml.class @C<c: index, d: index> {
        }
      }
    })");
  ASSERT_TRUE(module);
  auto scope = cast<ParamScopeOpInterface>(first<udml::ClassOp>(*module).getOperation());
  std::vector<std::string> names;
  for (ParamDeclAttr visible : scope.collectVisibleParamDecls())
    names.push_back(visible.getName().str());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
}

} // namespace
