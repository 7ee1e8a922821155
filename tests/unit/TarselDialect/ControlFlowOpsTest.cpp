// The structured control-flow ops: how control passes between the regions
// of `tarsel.if` and `tarsel.while` and their terminators, the values the
// terminators forward, and the ops' creation.

#include "ParsedModuleTest.h"

#include "mlir/IR/Verifier.h"
#include "mlir/Interfaces/ControlFlowInterfaces.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

/// A successor as the tests compare it: the region it enters (null for the
/// parent op) and the values that receive the forwarded ones.
struct Successor {
  Region *region;
  std::vector<Value> inputs;
  bool operator==(const Successor &) const = default;
};

std::vector<Successor> described(ArrayRef<RegionSuccessor> successors) {
  std::vector<Successor> out;
  for (const RegionSuccessor &successor : successors) {
    ValueRange inputs = successor.getSuccessorInputs();
    out.push_back({successor.getSuccessor(), {inputs.begin(), inputs.end()}});
  }
  return out;
}

std::vector<Value> all(ValueRange values) { return {values.begin(), values.end()}; }

class ControlFlowOpTest : public ParsedModuleTest {
protected:
  /// The successors `op` reports from `point`.
  static std::vector<Successor> successorsOf(RegionBranchOpInterface op,
                                             RegionBranchPoint point) {
    SmallVector<RegionSuccessor> successors;
    op.getSuccessorRegions(point, successors);
    return described(successors);
  }

  /// The successors the terminator of `region`'s block reports itself.
  static std::vector<Successor> successorsOfTerminator(Region &region) {
    auto terminator =
        cast<RegionBranchTerminatorOpInterface>(region.front().getTerminator());
    SmallVector<RegionSuccessor> successors;
    SmallVector<Attribute> constants(terminator->getNumOperands());
    terminator.getSuccessorRegions(constants, successors);
    return described(successors);
  }

  static RegionBranchPoint from(Region &region) {
    return cast<RegionBranchTerminatorOpInterface>(region.front().getTerminator());
  }
};

constexpr const char *kLoop = R"mlir(
  %i = "test.source"() : () -> tensor<si32>
  %x = "test.source"() : () -> tensor<4xf32>
  %w:2 = tarsel.while %i, %x {
  ^bb0(%a: tensor<si32>, %b: tensor<4xf32>):
    %c = "test.cond"(%a) : (tensor<si32>) -> tensor<i1>
    tarsel.condition %c, %a, %b : (tensor<i1>, tensor<si32>, tensor<4xf32>)
  } do {
  ^bb0(%a: tensor<si32>, %b: tensor<4xf32>):
    tarsel.yield %a, %b : tensor<si32>, tensor<4xf32>
  } : (tensor<si32>, tensor<4xf32>) -> (tensor<si32>, tensor<4xf32>)
)mlir";

TEST_F(ControlFlowOpTest, WhileEntersBeforeThenLeavesOrRunsTheBody) {
  parse(kLoop);
  WhileOp loop = *module->getOps<WhileOp>().begin();
  Region &before = loop.getBefore();
  Region &after = loop.getAfter();
  const Successor enterBefore{&before, all(before.getArguments())};
  const Successor leave{nullptr, all(loop.getResults())};
  const Successor enterAfter{&after, all(after.getArguments())};

  EXPECT_EQ(successorsOf(loop, RegionBranchPoint::parent()),
            std::vector<Successor>{enterBefore});
  // Leaving the loop is listed before running the body.
  EXPECT_EQ(successorsOf(loop, from(before)), (std::vector<Successor>{leave, enterAfter}));
  EXPECT_EQ(successorsOf(loop, from(after)), std::vector<Successor>{enterBefore});
  // The terminators answer what their loop answers for their region.
  EXPECT_EQ(successorsOfTerminator(before), (std::vector<Successor>{leave, enterAfter}));
  EXPECT_EQ(successorsOfTerminator(after), std::vector<Successor>{enterBefore});

  RegionSuccessor entry(&before, before.getArguments());
  EXPECT_EQ(all(loop.getEntrySuccessorOperands(entry)), all(loop->getOperands()));
  // Both regions may run any number of times.
  SmallVector<InvocationBounds> bounds;
  loop.getRegionInvocationBounds(SmallVector<Attribute>(2), bounds);
  ASSERT_EQ(bounds.size(), 2u);
  for (const InvocationBounds &bound : bounds) {
    EXPECT_EQ(bound.getLowerBound(), 0u);
    EXPECT_FALSE(bound.getUpperBound().has_value());
  }
  auto branching = cast<RegionBranchOpInterface>(loop.getOperation());
  EXPECT_TRUE(branching.isRepetitiveRegion(0));
  EXPECT_TRUE(branching.isRepetitiveRegion(1));
}

TEST_F(ControlFlowOpTest, ConditionForwardsAllButItsFirstOperand) {
  parse(kLoop);
  WhileOp loop = *module->getOps<WhileOp>().begin();
  auto condition = cast<ConditionOp>(loop.getBefore().front().getTerminator());
  Value flag = condition.getCondition();
  BlockArgument a = loop.getBefore().getArgument(0);
  BlockArgument b = loop.getBefore().getArgument(1);
  RegionSuccessor leave(loop.getOperation(), loop->getResults());
  MutableOperandRange forwarded = condition.getMutableSuccessorOperands(leave);
  EXPECT_EQ(all(forwarded.getAsOperandRange()), (std::vector<Value>{a, b}));
  // Changing the forwarded values leaves the condition in place.
  forwarded.assign(ValueRange{b});
  EXPECT_EQ(condition.getCondition(), flag);
  EXPECT_EQ(all(condition->getOperands()), (std::vector<Value>{flag, b}));
}

TEST_F(ControlFlowOpTest, IfEntersEitherBranchAndReturnsToItself) {
  parse(R"mlir(
    %c = "test.source"() : () -> tensor<i1>
    %x = "test.source"() : () -> tensor<4xf32>
    %r = tarsel.if %c {
      tarsel.yield %x : tensor<4xf32>
    } else {
      tarsel.yield %x : tensor<4xf32>
    } : tensor<i1> -> tensor<4xf32> {name = "both"}
    tarsel.if %c {
      "test.op"() : () -> ()
    } : tensor<i1> {name = "then_only"}
  )mlir");
  auto both = cast<IfOp>(op("both"));
  auto thenOnly = cast<IfOp>(op("then_only"));
  const Successor back{nullptr, all(both.getResults())};

  EXPECT_EQ(successorsOf(both, RegionBranchPoint::parent()),
            (std::vector<Successor>{{&both.getThenRegion(), {}},
                                    {&both.getElseRegion(), {}}}));
  EXPECT_EQ(successorsOf(both, from(both.getThenRegion())), std::vector<Successor>{back});
  EXPECT_EQ(successorsOf(both, from(both.getElseRegion())), std::vector<Successor>{back});
  EXPECT_EQ(successorsOfTerminator(both.getElseRegion()), std::vector<Successor>{back});
  // Without an else branch control may go straight back to the op.
  EXPECT_EQ(successorsOf(thenOnly, RegionBranchPoint::parent()),
            (std::vector<Successor>{{&thenOnly.getThenRegion(), {}}, {nullptr, {}}}));
  SmallVector<RegionSuccessor> entry;
  thenOnly.getEntrySuccessorRegions(SmallVector<Attribute>(1), entry);
  EXPECT_EQ(described(entry), successorsOf(thenOnly, RegionBranchPoint::parent()));

  EXPECT_EQ(both.thenBlock(), &both.getThenRegion().front());
  EXPECT_EQ(both.elseBlock(), &both.getElseRegion().front());
  EXPECT_EQ(thenOnly.elseBlock(), nullptr);
  EXPECT_TRUE(thenOnly.getElseRegion().empty());
}

TEST_F(ControlFlowOpTest, YieldUnderAnOpThatDoesNotBranchLeadsNowhere) {
  // Each yield's direct parent holds regions but does not branch between
  // them; a loop further out must not answer for it.
  parse(R"mlir(
    %c = "test.source"() : () -> tensor<i1>
    %x = "test.source"() : () -> tensor<4x5xf32>
    %a = "test.source"() : () -> tensor<1xsi32>
    %z = "test.source"() : () -> tensor<f32>
    %k = "test.source"() : () -> tensor<si32>
    %zi = "test.source"() : () -> tensor<ui32>
    %i = "test.source"() : () -> tensor<2x1xsi32>
    %u = "test.source"() : () -> tensor<2x5xf32>
    tarsel.while {
      tarsel.condition %c : (tensor<i1>)
    } do {
      %0 = tarsel.reduce %x, %a, init %z {
      ^bb0(%acc: tensor<f32>, %e: tensor<f32>):
        tarsel.yield %acc : tensor<f32>
      } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f32>) -> tensor<4x1xf32>
      %1 = tarsel.reduce_index %x, %k, init %z init_index %zi {
      ^bb0(%p: tensor<f32>, %q: tensor<f32>):
        %g = "test.greater"(%p, %q) : (tensor<f32>, tensor<f32>) -> tensor<i1>
        tarsel.yield %g : tensor<i1>
      } : (tensor<4x5xf32>, tensor<si32>, tensor<f32>, tensor<ui32>) -> tensor<4x1xui32>
      "test.region"() ({
        tarsel.yield
      }) : () -> ()
      tarsel.yield
    }
  )mlir");
  std::vector<YieldOp> yields;
  module->walk([&](YieldOp yield) {
    if (!isa<WhileOp>(yield->getParentOp()))
      yields.push_back(yield);
  });
  ASSERT_EQ(yields.size(), 3u);
  for (YieldOp yield : yields) {
    SCOPED_TRACE(yield->getParentOp()->getName().getStringRef().str());
    SmallVector<RegionSuccessor> successors;
    cast<RegionBranchTerminatorOpInterface>(yield.getOperation())
        .getSuccessorRegions(SmallVector<Attribute>(yield->getNumOperands()), successors);
    EXPECT_TRUE(successors.empty());
  }
  // A yield in no block at all leads nowhere either.
  YieldOp detached = makeYieldOp(builder, loc);
  detached->remove();
  SmallVector<RegionSuccessor> successors;
  cast<RegionBranchTerminatorOpInterface>(detached.getOperation())
      .getSuccessorRegions({}, successors);
  EXPECT_TRUE(successors.empty());
  detached->destroy();
}

TEST_F(ControlFlowOpTest, RegionOpsAreCreatedWithEmptyRegionsToFill) {
  parse(R"mlir(
    %c = "test.source"() {name = "c"} : () -> tensor<i1>
    %x = "test.source"() {name = "x"} : () -> tensor<4xf32>
  )mlir");
  Value c = value("c");
  Value x = value("x");
  IfOp branch = makeIfOpWithTypes(builder, loc, TypeRange{}, c);
  ASSERT_TRUE(branch);
  EXPECT_EQ(branch->getNumRegions(), 2u);
  EXPECT_TRUE(branch.getThenRegion().empty());
  EXPECT_TRUE(branch.getElseRegion().empty());
  // Until the then branch has its block the op is refused.
  messages.clear();
  EXPECT_TRUE(failed(verify(branch)));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "'tarsel.if' op region #0 ('thenRegion') failed to "
                          "verify constraint: region with 1 blocks"});
  builder.createBlock(&branch.getThenRegion());
  makeYieldOp(builder, loc);
  messages.clear();
  EXPECT_TRUE(succeeded(verify(branch)));
  EXPECT_TRUE(messages.empty());

  builder.setInsertionPointToEnd(module->getBody());
  WhileOp loop = makeWhileOpGeneric(builder, loc, TypeRange{x.getType()}, ValueRange{x});
  ASSERT_TRUE(loop);
  EXPECT_TRUE(loop.getBefore().empty());
  EXPECT_TRUE(loop.getAfter().empty());
  Block *before = builder.createBlock(&loop.getBefore(), {}, {x.getType()}, {loc});
  makeConditionOp(builder, loc, c, ValueRange{before->getArgument(0)});
  Block *after = builder.createBlock(&loop.getAfter(), {}, {x.getType()}, {loc});
  YieldOp yield = makeYieldOp(builder, loc, ValueRange{after->getArgument(0)});
  EXPECT_EQ(all(yield.getValues()), std::vector<Value>{after->getArgument(0)});
  messages.clear();
  EXPECT_TRUE(succeeded(verify(loop)));
  EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace TarselModelDialectTests
