// Graphs and their calls: the memory effects of graphs and invokes, and the
// inliner's answer for each kind of callee.

#include "ParsedModuleTest.h"

#include "mlir/Interfaces/SideEffectInterfaces.h"
#include "mlir/Transforms/InliningUtils.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

using Effects = std::vector<std::string>;

/// The effect kinds `op` reports, in order.
Effects effectsOf(Operation *op) {
  SmallVector<MemoryEffects::EffectInstance> effects;
  cast<MemoryEffectOpInterface>(op).getEffects(effects);
  Effects kinds;
  for (const MemoryEffects::EffectInstance &effect : effects) {
    MemoryEffects::Effect *kind = effect.getEffect();
    kinds.push_back(isa<MemoryEffects::Read>(kind)       ? "read"
                    : isa<MemoryEffects::Write>(kind)    ? "write"
                    : isa<MemoryEffects::Allocate>(kind) ? "allocate"
                                                         : "free");
  }
  return kinds;
}

const Effects kAll = {"read", "write", "allocate", "free"};

class GraphOpsTest : public ParsedModuleTest {};

TEST_F(GraphOpsTest, MemoryEffectsOfGraphsAndInvokes) {
  parse(R"mlir(
    tarsel.graph private @decl(tensor<4xf32>) -> tensor<4xf32> attributes {name = "decl"}
    tarsel.graph private @pure(%x: tensor<4xf32>) -> tensor<4xf32> attributes {__tarsel_pure__, name = "pure"} {
      %0 = tarsel.relu %x : (tensor<4xf32>) -> tensor<4xf32>
      tarsel.output %0 : tensor<4xf32>
    }
    tarsel.graph private @grouped(%x: tensor<4xf32>) -> tensor<4xf32> attributes {name = "grouped"} {
      %0 = tarsel.isolated_group<"d">(%x) : (tensor<4xf32>) -> tensor<4xf32> {
      ^bb0(%a: tensor<4xf32>):
        %r = tarsel.relu %a : (tensor<4xf32>) -> tensor<4xf32>
        tarsel.yield %r : tensor<4xf32>
      }
      tarsel.output %0 : tensor<4xf32>
    }
    tarsel.graph private @opaque(%x: tensor<4xf32>) -> tensor<4xf32> attributes {name = "opaque"} {
      "test.plain"() : () -> ()
      "test.region"() ({
        %r = tarsel.relu %x : (tensor<4xf32>) -> tensor<4xf32>
        "test.end"() : () -> ()
      }) : () -> ()
      tarsel.output %x : tensor<4xf32>
    }
    tarsel.graph @main(%x: tensor<4xf32>) -> tensor<4xf32> {
      %0 = tarsel.invoke @pure(%x) {name = "call_pure"} : (tensor<4xf32>) -> tensor<4xf32>
      %1 = tarsel.invoke @grouped(%0) {name = "call_grouped"} : (tensor<4xf32>) -> tensor<4xf32>
      %2 = tarsel.invoke @decl(%1) {name = "call_decl"} : (tensor<4xf32>) -> tensor<4xf32>
      %3 = tarsel.invoke @imp::@f(%2) {name = "call_import"} : (tensor<4xf32>) -> tensor<4xf32>
      tarsel.output %3 : tensor<4xf32>
    }
    udml.import [MLIR] @imp
  )mlir");
  struct Case {
    const char *op;
    Effects effects;
  };
  const Case cases[] = {
      // A declaration may do anything.
      {"decl", kAll},
      {"pure", {}},
      // A region op with recursive effects is judged by the ops inside.
      {"grouped", {}},
      // An op with regions but neither the interface nor recursive effects
      // counts as everything, once; one without regions as nothing.
      {"opaque", kAll},
      {"call_pure", {}},
      // Only the purity marker frees an invoke of its effects.
      {"call_grouped", kAll},
      {"call_decl", kAll},
      {"call_import", kAll},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.op);
    ASSERT_TRUE(op(c.op));
    EXPECT_EQ(effectsOf(op(c.op)), c.effects);
  }
}

TEST_F(GraphOpsTest, InlinerAnswersByCallee) {
  // Parsed without verification: an invoke resolves only graphs and
  // imports, so the imported functions are reached through the interface.
  module = parseSourceString<ModuleOp>(R"mlir(
    udml.func @plain() attributes {name = "plain"} {
      udml.return
    }
    udml.func extern_c @externc() attributes {name = "externc"} {
      udml.return
    }
    udml.func noinline @noinl() attributes {name = "noinl"} {
      udml.return
    }
    udml.func @decl() attributes {name = "fdecl"}
    udml.func @twoblocks() attributes {name = "twoblocks"} {
      udml.return
    ^bb1:
      udml.return
    }
    udml.func @short() -> i32 attributes {name = "short"} {
      udml.return
    }
    tarsel.graph private @g() attributes {name = "g"} {
      tarsel.output
    }
    tarsel.graph @main() {
      tarsel.invoke @g() {name = "call"} : () -> ()
      tarsel.output
    }
  )mlir", ParserConfig(&context, /*verifyAfterParse=*/false));
  ASSERT_TRUE(module);
  auto *inliner = context.getLoadedDialect<TarselDialect>()
                      ->getRegisteredInterface<DialectInlinerInterface>();
  ASSERT_TRUE(inliner);
  Operation *call = op("call");
  ASSERT_TRUE(call);
  struct Case {
    const char *callee;
    bool legal;
  };
  const Case cases[] = {
      {"plain", true},     {"externc", false}, {"noinl", false}, {"fdecl", false},
      // Several blocks cannot be wired into the call.
      {"twoblocks", false},
      // A return without the declared result would leave the call's result
      // without a replacement.
      {"short", false},    {"g", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.callee);
    ASSERT_TRUE(op(c.callee));
    EXPECT_EQ(inliner->isLegalToInline(call, op(c.callee), false), c.legal);
  }
  // Any other callable is refused.
  EXPECT_FALSE(inliner->isLegalToInline(call, module->getOperation(), false));
}

} // namespace
} // namespace TarselModelDialectTests

namespace TarselModelDialectTests {
namespace {

TEST_F(GraphOpsTest, BindingsPruneTheGraphsDeclarations) {
  struct Case {
    std::vector<std::string> bound;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {{"b"}, {"a", "c"}},
      {{"x"}, {"a", "b", "c"}},
      {{"c", "a", "b"}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bound.size());
    parse(R"mlir(
      tarsel.graph private @p<a: i64, b: i64, c: i64>(tensor<4xf32>) -> tensor<4xf32> attributes {name = "p"}
    )mlir");
    auto graph = cast<GraphOp>(op("p"));
    param::ParamBindings bindings;
    for (const std::string &name : c.bound)
      bindings[name] = builder.getI64IntegerAttr(1);
    param::eraseBoundParamDecls(graph, bindings);
    std::vector<std::string> kept;
    for (param::ParamDeclAttr decl : graph.getParamDecls())
      kept.push_back(decl.getName().str());
    EXPECT_EQ(kept, c.kept);
  }
}

} // namespace
} // namespace TarselModelDialectTests
