// Why the view, context and type-query patterns leave an op alone: the
// reasons they report to a rewrite listener.

#include "ExecDialectTestSupport.h"

#include "mlir/IR/PatternMatch.h"
#include "mlir/Transforms/GreedyPatternRewriteDriver.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

namespace ExecDialectTests {
namespace {

/// The reasons reported at the location named "root", each once, in the
/// order they first come.
class ReasonListener : public RewriterBase::Listener {
public:
  void notifyMatchFailure(Location location,
                          function_ref<void(Diagnostic &)> reasonCallback) override {
    auto name = dyn_cast<NameLoc>(location);
    if (!name || name.getName() != "root")
      return;
    Diagnostic diagnostic(location, DiagnosticSeverity::Remark);
    reasonCallback(diagnostic);
    if (!llvm::is_contained(reasons, diagnostic.str()))
      reasons.push_back(diagnostic.str());
  }

  std::vector<std::string> reasons;
};

using PatternsTest = ExecDialectTest;

TEST_F(PatternsTest, ReasonsForLeavingOpsAlone) {
  struct Case {
    const char *name;
    const char *body;
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {"view of an argument",
       R"(%0 = exec.alloc_view(%m) {offset = 4 : index} : (memref<4xf32>) -> memref<4xf32> loc("root")
  exec.call<@use>(%0) {output_intents = []} : (memref<4xf32>) -> ())",
       {"not a trivial view", "Base is not a view", "Base is not a single-use alloc"}},
      {"view of a view of another type",
       R"(%0 = exec.alloc_view(%m) {offset = 0 : index} : (memref<4xf32>) -> memref<2xf32>
  %1 = exec.alloc_view(%0) {offset = 1 : index} : (memref<2xf32>) -> memref<2xf32> loc("root")
  exec.call<@use>(%0, %1) {output_intents = []} : (memref<2xf32>, memref<2xf32>) -> ())",
       {"not a trivial view", "BaseView and CurrentView base types are different",
        "Base is not a single-use alloc"}},
      {"dynamic view of a single-use alloc",
       R"(%0 = exec.alloc(%t) : (!exec.type<memref<?xf32>>) -> memref<?xf32>
  %1 = exec.alloc_view(%0) {is_type_adaptation, offset = 0 : index} : (memref<?xf32>) -> memref<?x2xf32> loc("root")
  exec.call<@use>(%1) {output_intents = []} : (memref<?x2xf32>) -> ())",
       {"not a trivial view", "Base is not a view", "View type has no static shape"}},
      {"insert of an argument",
       R"(%0 = exec.context_insert %c[0] = %i : !exec.context<"k">, i64 -> !exec.context<"k"> loc("root")
  exec.call<@use>(%0) {output_intents = []} : (!exec.context<"k">) -> ())",
       {"doesn't insert extracted identity value"}},
      {"insert into another context",
       R"(%0 = exec.context_extract %c[0] : !exec.context<"k"> -> i64
  %1 = exec.context_insert %d[0] = %0 : !exec.context<"k">, i64 -> !exec.context<"k"> loc("root")
  exec.call<@use>(%1) {output_intents = []} : (!exec.context<"k">) -> ())",
       {"extract/insert context is different"}},
      {"insert into another slot",
       R"(%0 = exec.context_extract %c[0] : !exec.context<"k"> -> i64
  %1 = exec.context_insert %c[1] = %0 : !exec.context<"k">, i64 -> !exec.context<"k"> loc("root")
  exec.call<@use>(%1) {output_intents = []} : (!exec.context<"k">) -> ())",
       {"extract/insert slot index is different"}},
      {"insert that changes the context type",
       R"(%0 = exec.context_extract %c[0] : !exec.context<"k"> -> i64
  %1 = exec.context_insert %c[0] = %0 : !exec.context<"k">, i64 -> !exec.context<"j"> loc("root")
  exec.call<@use>(%1) {output_intents = []} : (!exec.context<"j">) -> ())",
       {"insert changes the context type"}},
      {"type of an argument",
       R"(%0 = exec.get_type(%m) : (memref<4xf32>) -> !exec.type<memref<4xf32>> loc("root")
  exec.call<@use>(%0) {output_intents = []} : (!exec.type<memref<4xf32>>) -> ())",
       {"is not a result of an operation"}},
      {"type of a load",
       R"(%0 = exec.load %m : memref<4xf32> -> memref<4xf32>
  %1 = exec.get_type(%0) : (memref<4xf32>) -> !exec.type<memref<4xf32>> loc("root")
  exec.call<@use>(%1) {output_intents = []} : (!exec.type<memref<4xf32>>) -> ())",
       {"is not a result of DPS op"}},
      {"type of an inout result",
       R"(%0 = exec.call<@k>() outs = (%m) {output_intents = [#udml.intent<inout>]} : (memref<4xf32>) -> memref<4xf32>
  %1 = exec.get_type(%0) : (memref<4xf32>) -> !exec.type<memref<4xf32>> loc("root")
  exec.call<@use>(%1) {output_intents = []} : (!exec.type<memref<4xf32>>) -> ())",
       {"can only go over <Out> intent"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string source =
        std::string("exec.function @f(%m: memref<4xf32>, %t: !exec.type<memref<?xf32>>, "
                    "%c: !exec.context<\"k\">, %d: !exec.context<\"k\">, %i: i64) {\n  ") +
        c.body + "\n  exec.return\n}\n";
    OwningOpRef<ModuleOp> module = parse(source);
    ASSERT_TRUE(module);
    RewritePatternSet patterns(&context);
    AllocViewOp::getCanonicalizationPatterns(patterns, &context);
    ContextInsertOp::getCanonicalizationPatterns(patterns, &context);
    GetTypeOp::getCanonicalizationPatterns(patterns, &context);
    ReasonListener listener;
    bool changed = false;
    ASSERT_TRUE(succeeded(applyPatternsGreedily(
        *module, std::move(patterns), GreedyRewriteConfig().setListener(&listener), &changed)));
    EXPECT_FALSE(changed);
    EXPECT_EQ(listener.reasons, c.reasons);
  }
}

} // namespace
} // namespace ExecDialectTests
