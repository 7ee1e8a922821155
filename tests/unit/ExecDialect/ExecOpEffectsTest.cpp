// What the buffer, constant, context, scalar, type, await and barrier ops
// answer through their interfaces: memory effects and speculation, output
// intents, destinations, kernel ids, inference invariance and the branching
// of an await's body.

#include "ExecDialectTestSupport.h"

#include "compiler/dialects/serializable/SerializableInterfaces.h"

#include "mlir/IR/Builders.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler;
using namespace mlir::QUIB::Compiler::Exec;

namespace ExecDialectTests {
namespace {

/// One op of each kind, each result used by a kernel call so that nothing is
/// dead for want of users.
constexpr const char *kOps = R"(
exec.const @c dense<1.0> : memref<4xf32>
exec.function @f(%t: !exec.type<memref<?xf32>>, %a: memref<4xf32>, %b: memref<4xf32>, %ctx: !exec.context<"k">, %s: !exec.compute_stream, %fut: !exec.async.future<f32>) {
  %0 = exec.alloc(%t) : (!exec.type<memref<?xf32>>) -> memref<?xf32>
  %1 = exec.alloc_const @c : memref<4xf32>
  %2 = exec.alloc_view(%a) {offset = 0 : index} : (memref<4xf32>) -> memref<2xf32>
  %3 = exec.copy(%a) outs = (%b) : (memref<4xf32>, memref<4xf32>) -> memref<4xf32>
  %4 = exec.load %a : memref<4xf32> -> memref<4xf32>
  exec.dealloc %a, %t : memref<4xf32>, !exec.type<memref<?xf32>>
  %5 = exec.undef : memref<4xf32>
  %6 = exec.context_extract %ctx[0] : !exec.context<"k"> -> i64
  %7 = exec.context_insert %ctx[0] = %6 : !exec.context<"k">, i64 -> !exec.context<"k">
  %8 = exec.scalar 1 : i32
  %9 = exec.get_type(%a) : (memref<4xf32>) -> !exec.type<memref<4xf32>>
  %10 = exec.is_defined(%a) : memref<4xf32>
  %11 = exec.barrier(%s) : !exec.compute_stream
  %12 = exec.async.await(%fut) {
  ^bb0(%x: f32):
    exec.yield(%x) : f32
  } : (!exec.async.future<f32>) -> !exec.async.future<f32>
  %13 = exec.async.await(%fut) {
  ^bb0(%x: f32):
    exec.call<@k>(%x) {output_intents = []} : (f32) -> ()
    exec.yield(%x) : f32
  } : (!exec.async.future<f32>) -> !exec.async.future<f32>
  exec.call<@use>(%0, %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13) {output_intents = []} : (memref<?xf32>, memref<4xf32>, memref<2xf32>, memref<4xf32>, memref<4xf32>, memref<4xf32>, i64, !exec.context<"k">, i32, !exec.type<memref<4xf32>>, i1, !exec.compute_stream, !exec.async.future<f32>, !exec.async.future<f32>) -> ()
  exec.return
}
)";

class OpEffectsTest : public ExecDialectTest {
protected:
  void SetUp() override {
    module = parse(kOps);
    ASSERT_TRUE(module);
    auto function = first<FunctionOp>(*module);
    for (Operation &op : function.getBody().front())
      if (!isa<CallOp, ReturnOp>(op))
        ops.push_back(&op);
    ASSERT_EQ(ops.size(), 15u);
  }

  /// The op of the body whose name is `name`; the `index`th of them.
  Operation *op(StringRef name, unsigned index = 0) {
    for (Operation *candidate : ops)
      if (candidate->getName().getStringRef() == name && index-- == 0)
        return candidate;
    ADD_FAILURE() << "no " << name.str();
    return nullptr;
  }

  /// The kind of each effect, on which value (operand or result number) and
  /// whether it covers the whole value, e.g. "free operand 1 whole".
  static std::vector<std::string> describe(Operation *op,
                                           ArrayRef<MemoryEffects::EffectInstance> effects) {
    std::vector<std::string> names;
    for (const MemoryEffects::EffectInstance &effect : effects) {
      EXPECT_EQ(effect.getResource(), SideEffects::DefaultResource::get());
      EXPECT_EQ(effect.getStage(), 0);
      std::string name = isa<MemoryEffects::Allocate>(effect.getEffect()) ? "allocate"
                         : isa<MemoryEffects::Free>(effect.getEffect())   ? "free"
                         : isa<MemoryEffects::Read>(effect.getEffect())   ? "read"
                         : isa<MemoryEffects::Write>(effect.getEffect())  ? "write"
                                                                          : "other";
      if (Value value = effect.getValue()) {
        if (auto result = dyn_cast<OpResult>(value); result && result.getOwner() == op)
          name += " result " + std::to_string(result.getResultNumber());
        for (OpOperand &operand : op->getOpOperands())
          if (operand.get() == value)
            name += " operand " + std::to_string(operand.getOperandNumber());
      }
      if (effect.getEffectOnFullRegion())
        name += " whole";
      names.push_back(name);
    }
    return names;
  }

  OwningOpRef<ModuleOp> module;
  std::vector<Operation *> ops;
};

TEST_F(OpEffectsTest, MemoryEffects) {
  using Names = std::vector<std::string>;
  struct Case {
    const char *op;
    Names effects;
  };
  const Case cases[] = {
      {"exec.alloc", {"allocate result 0 whole"}},
      {"exec.alloc_const", {}},
      {"exec.alloc_view", {}},
      // The copy reads its source and writes its destination.
      {"exec.copy", {"read operand 0", "write operand 1"}},
      {"exec.load", {"read operand 0"}},
      {"exec.dealloc", {"free operand 0 whole", "free operand 1 whole"}},
      {"exec.undef", {}},
      {"exec.context_extract", {}},
      {"exec.context_insert", {}},
      {"exec.scalar", {}},
      {"exec.get_type", {}},
      {"exec.is_defined", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.op);
    auto effects = dyn_cast<MemoryEffectOpInterface>(op(c.op));
    ASSERT_TRUE(effects);
    SmallVector<MemoryEffects::EffectInstance> instances;
    effects.getEffects(instances);
    EXPECT_EQ(describe(op(c.op), instances), c.effects);
  }
  // The barrier may do anything; an await has the effects of its body.
  EXPECT_FALSE(isa<MemoryEffectOpInterface>(op("exec.barrier")));
  EXPECT_FALSE(isMemoryEffectFree(op("exec.barrier")));
  EXPECT_TRUE(isMemoryEffectFree(op("exec.async.await", 0)));
  EXPECT_FALSE(isMemoryEffectFree(op("exec.async.await", 1)));
}

TEST_F(OpEffectsTest, DeadWhenUnused) {
  // Take every use away (the last op before the return), then ask which ops
  // are dead.
  first<FunctionOp>(*module).getBody().front().getTerminator()->getPrevNode()->erase();
  std::vector<Operation *> dead;
  for (Operation *candidate : ops)
    if (isOpTriviallyDead(candidate))
      dead.push_back(candidate);
  // The copy, the dealloc, the barrier and the await that calls a kernel
  // stay; the extraction still has the insertion as its user.
  EXPECT_EQ(dead, (std::vector<Operation *>{op("exec.alloc"), op("exec.alloc_const"),
                                            op("exec.alloc_view"), op("exec.load"),
                                            op("exec.undef"), op("exec.context_insert"),
                                            op("exec.scalar"), op("exec.get_type"),
                                            op("exec.is_defined"), op("exec.async.await", 0)}));
}

TEST_F(OpEffectsTest, Speculation) {
  struct Case {
    const char *op;
    unsigned index;
    bool speculatable;
  };
  const Case cases[] = {
      {"exec.alloc_const", 0, true},    {"exec.alloc_view", 0, true},
      {"exec.copy", 0, false},          {"exec.load", 0, true},
      {"exec.undef", 0, true},          {"exec.context_extract", 0, true},
      {"exec.context_insert", 0, true}, {"exec.scalar", 0, true},
      {"exec.get_type", 0, true},       {"exec.is_defined", 0, true},
      {"exec.barrier", 0, false},       {"exec.async.await", 0, true},
      {"exec.async.await", 1, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.index));
    EXPECT_EQ(isSpeculatable(op(c.op, c.index)), c.speculatable);
  }
}

TEST_F(OpEffectsTest, OutputIntentsAndTheirEffects) {
  struct Case {
    const char *op;
    udml::Intent intent;
    std::vector<std::string> effects;
  };
  const Case cases[] = {
      {"exec.alloc", udml::Intent::Return, {"allocate"}},
      // The constant's buffer and a view allocate nothing.
      {"exec.alloc_const", udml::Intent::Return, {}},
      {"exec.alloc_view", udml::Intent::Return, {}},
      {"exec.copy", udml::Intent::Out, {"write"}},
      {"exec.load", udml::Intent::Return, {"allocate"}},
      {"exec.context_extract", udml::Intent::Return, {"allocate"}},
      {"exec.context_insert", udml::Intent::Out, {"write"}},
      {"exec.get_type", udml::Intent::Return, {"allocate"}},
      {"exec.barrier", udml::Intent::InOut, {"read", "write"}},
      {"exec.async.await", udml::Intent::Return, {"allocate"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.op);
    auto intents = dyn_cast<OutputIntentOpInterface>(op(c.op));
    ASSERT_TRUE(intents);
    EXPECT_EQ(intents.getOutputIntents(),
              ArrayAttr::get(&context, {udml::IntentAttr::get(&context, c.intent)}));
    EXPECT_EQ(describe(op(c.op), intents.getResultEffects(0)), c.effects);
  }
  for (const char *name : {"exec.dealloc", "exec.undef", "exec.scalar", "exec.is_defined"})
    EXPECT_FALSE(isa<OutputIntentOpInterface>(op(name))) << name;
}

TEST_F(OpEffectsTest, Destinations) {
  auto copy = cast<DPSOpInterface>(op("exec.copy"));
  auto barrier = cast<DPSOpInterface>(op("exec.barrier"));
  EXPECT_EQ(OperandRange(copy.getInOutsMutable()).size(), 1u);
  EXPECT_EQ(OperandRange(copy.getInOutsMutable())[0], op("exec.copy")->getOperand(1));
  EXPECT_EQ(OperandRange(barrier.getInOutsMutable())[0], op("exec.barrier")->getOperand(0));
}

/// A program form for memrefs, for the tests only.
struct MemRefSerialization
    : public ZULK::ZULKSerializableType::ExternalModel<MemRefSerialization, MemRefType> {
  Type toZULKSerializableType(Type type) const { return type; }
  StringRef getKernelId(Type) const { return "TestArray"; }
};

TEST_F(OpEffectsTest, KernelIds) {
  EXPECT_EQ(cast<KernelBackedOpInterface>(op("exec.barrier")).getKernelName(),
            StringAttr::get(&context, "barrier"));
  // A copy's kernel is the source type's kernel id joined with "copy".
  MemRefType::attachInterface<MemRefSerialization>(context);
  auto copy = cast<KernelBackedOpInterface>(op("exec.copy"));
  Type source = op("exec.copy")->getOperand(0).getType();
  std::string expected = cast<ZULK::ZULKSerializableType>(source).getKernelId().str() + ".copy";
  EXPECT_EQ(copy.getKernelName(), StringAttr::get(&context, expected));
  EXPECT_TRUE(copy.getKernelAttributes().empty());
  EXPECT_TRUE(cast<KernelBackedOpInterface>(op("exec.barrier")).getKernelAttributes().empty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(OpEffectsTest, CopyOfATypeWithoutKernelId) {
  OwningOpRef<ModuleOp> scalars = parse(R"(
exec.function @f(%a: !exec.async.future<f32>, %b: !exec.async.future<f32>) {
  %0 = exec.copy(%a) outs = (%b) : (!exec.async.future<f32>, !exec.async.future<f32>) -> !exec.async.future<f32>
  exec.return
}
)");
  ASSERT_TRUE(scalars);
  EXPECT_FALSE(first<CopyOp>(*scalars).getKernelName());
  EXPECT_EQ(messages, std::vector<std::string>{"Type does not provide kernel id: '!exec.async.future<f32>'"});
}

TEST_F(OpEffectsTest, InferenceInvariance) {
  auto function = first<FunctionOp>(*module);
  Value t = function.getArgument(0), a = function.getArgument(1), ctx = function.getArgument(3);
  struct Case {
    const char *op;
    llvm::DenseSet<Value> invariants;
    bool invariant;
  };
  const Case cases[] = {
      {"exec.alloc", {t}, true},
      {"exec.alloc", {}, false},
      {"exec.alloc_const", {}, true},
      {"exec.alloc_view", {a}, true},
      {"exec.alloc_view", {}, false},
      {"exec.dealloc", {a, t}, true},
      {"exec.dealloc", {a}, false},
      {"exec.undef", {}, true},
      {"exec.context_extract", {ctx}, true},
      {"exec.context_extract", {}, false},
      {"exec.get_type", {a}, true},
      {"exec.get_type", {t}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.op);
    EXPECT_EQ(cast<ConditionallyInferenceInvariantOpInterface>(op(c.op)).isInferenceInvariant(
                  c.invariants),
              c.invariant);
  }
  for (const char *name : {"exec.copy", "exec.load", "exec.context_insert", "exec.scalar",
                           "exec.is_defined", "exec.barrier", "exec.async.await"})
    EXPECT_FALSE(isa<ConditionallyInferenceInvariantOpInterface>(op(name))) << name;
}

TEST_F(OpEffectsTest, InvariantUnlessAUserEscapes) {
  OwningOpRef<ModuleOp> escaping = parse(R"(
exec.const @c 1 : i32
exec.function @f(%u: !exec.task<f32>) {
  %0 = exec.alloc_const @c : i32
  %1 = exec.call dispatch <@k>(%0) outs = (%u) {output_intents = [#udml.intent<return>]} : (i32, !exec.task<f32>) -> !exec.task<f32>
  %2 = exec.undef : i32
  %3 = exec.call dispatch <@k>(%2) outs = (%u) {output_intents = [#udml.intent<return>]} : (i32, !exec.task<f32>) -> !exec.task<f32>
  exec.return
}
)");
  ASSERT_TRUE(escaping);
  EXPECT_FALSE(cast<ConditionallyInferenceInvariantOpInterface>(*first<AllocConstOp>(*escaping))
                   .isInferenceInvariant({}));
  EXPECT_FALSE(cast<ConditionallyInferenceInvariantOpInterface>(*first<UndefOp>(*escaping))
                   .isInferenceInvariant({}));
}

TEST_F(OpEffectsTest, AwaitBranching) {
  auto await = cast<AsyncAwaitOp>(op("exec.async.await"));
  SmallVector<RegionSuccessor> entry;
  await.getSuccessorRegions(RegionBranchPoint::parent(), entry);
  ASSERT_EQ(entry.size(), 1u);
  EXPECT_EQ(entry[0].getSuccessor(), &await.getRegion());
  EXPECT_EQ(entry[0].getSuccessorInputs(), ValueRange(await.getRegion().getArguments()));
  EXPECT_EQ(await.getEntrySuccessorOperands(entry[0]), await.getAwaitables());
  auto yield = cast<RegionBranchTerminatorOpInterface>(await.getRegion().front().getTerminator());
  SmallVector<RegionSuccessor> exit;
  await.getSuccessorRegions(RegionBranchPoint(yield), exit);
  ASSERT_EQ(exit.size(), 1u);
  EXPECT_TRUE(exit[0].isParent());
  EXPECT_EQ(exit[0].getSuccessorInputs(), ValueRange(await->getResults()));
}

TEST_F(OpEffectsTest, AwaitTypeCompatibility) {
  struct Case {
    const char *lhs;
    const char *rhs;
    bool compatible;
  };
  const Case cases[] = {
      {"!exec.async.future<f32>", "f32", true},
      {"f32", "!exec.async.future<f32>", true},
      {"!exec.async.memref<4xf32>", "memref<4xf32>", true},
      {"!exec.task_result<i32>", "i32", true},
      {"!exec.async.future<f32>", "i32", false},
      {"f32", "f32", false},
      {"!exec.async.future<f32>", "!exec.async.future<f32>", false},
      {"!exec.async.future<!exec.async.future<f32>>", "!exec.async.future<f32>", false},
  };
  auto await = cast<AsyncAwaitOp>(op("exec.async.await"));
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.lhs) + " " + c.rhs);
    EXPECT_EQ(await.areTypesCompatible(parseTy(c.lhs), parseTy(c.rhs)), c.compatible);
  }
}

} // namespace
} // namespace ExecDialectTests
