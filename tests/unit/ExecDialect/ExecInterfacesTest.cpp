// The answers of the execution dialect's op interfaces and their checks:
// kernel ids and kernel attributes, output intents and their effects,
// destination operands, inference invariance, and the helpers beside them.

#include "ExecDialectTestSupport.h"

#include "compiler/dialects/serializable/SerializableInterfaces.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/IR/Verifier.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler;
using namespace mlir::QUIB::Compiler::Exec;

namespace ExecDialectTests {
namespace {

/// One op of each kernel phase, each naming the kernel `k`.
constexpr const char *kPhases = R"(
exec.function @phases(%x: f32, %s: !exec.compute_stream, %t: !exec.type<f32>, %c: !exec.context<"k">) outs = (%y: f32) -> f32 {
  %0 = exec.init<@k>(%x) : (f32) -> !exec.context<"k">
  %1 = exec.prepare<@k>(%x, %t *, %y) outs = (%c) : (f32, !exec.type<f32>, f32, !exec.context<"k">) -> !exec.context<"k">
  %2 = exec.reshape<@k>(%x) outs = (%c) : (f32, !exec.context<"k">) -> !exec.context<"k">
  %3 = exec.infer_type<@k>(%x) outs = (%t) {output_intents = [#udml.intent<out>]} : (f32, !exec.type<f32>) -> !exec.type<f32>
  %4 = exec.encode<@k>(%x) outs = (%y) to %s {output_intents = [#udml.intent<inout>]} : (!exec.compute_stream, f32, f32) -> f32
  exec.return %4 : f32
}
)";

using InterfacesTest = ExecDialectTest;

/// The kinds of `effects`, in order.
std::vector<std::string> effectNames(ArrayRef<MemoryEffects::EffectInstance> effects) {
  std::vector<std::string> names;
  for (const MemoryEffects::EffectInstance &effect : effects) {
    EXPECT_EQ(effect.getResource(), SideEffects::DefaultResource::get());
    EXPECT_FALSE(effect.getValue());
    EXPECT_EQ(effect.getStage(), 0);
    EXPECT_FALSE(effect.getEffectOnFullRegion());
    if (isa<MemoryEffects::Allocate>(effect.getEffect()))
      names.push_back("allocate");
    else if (isa<MemoryEffects::Read>(effect.getEffect()))
      names.push_back("read");
    else if (isa<MemoryEffects::Write>(effect.getEffect()))
      names.push_back("write");
    else
      names.push_back("other");
  }
  return names;
}

TEST_F(InterfacesTest, KernelIdsOfThePhases) {
  OwningOpRef<ModuleOp> module = parse(kPhases);
  ASSERT_TRUE(module);
  std::vector<std::string> ids;
  module->walk([&](KernelBackedOpInterface op) {
    ids.push_back(op.getKernelName().str());
  });
  EXPECT_EQ(ids, (std::vector<std::string>{"$k", "!k", "~k", "#k", "k"}));
}

TEST_F(InterfacesTest, IntentsAndEffectsOfThePhases) {
  OwningOpRef<ModuleOp> module = parse(kPhases);
  ASSERT_TRUE(module);
  std::vector<std::vector<std::string>> effects;
  std::vector<ArrayAttr> intents;
  module->walk([&](OutputIntentOpInterface op) {
    intents.push_back(op.getOutputIntents());
    effects.push_back(effectNames(op.getResultEffects(0)));
  });
  using Names = std::vector<std::string>;
  EXPECT_EQ(effects, (std::vector<Names>{{"allocate"},
                                         {"read", "write"},
                                         {"read", "write"},
                                         {"write"},
                                         {"read", "write"}}));
  auto intent = [&](udml::Intent value) {
    return ArrayAttr::get(&context, {udml::IntentAttr::get(&context, value)});
  };
  EXPECT_EQ(intents[0], intent(udml::Intent::Return));
  EXPECT_EQ(intents[1], intent(udml::Intent::InOut));
  EXPECT_EQ(intents[2], intent(udml::Intent::InOut));
}

TEST_F(InterfacesTest, EffectsOfEachIntent) {
  struct Case {
    udml::Intent intent;
    std::vector<std::string> effects;
  };
  const Case cases[] = {
      {udml::Intent::Out, {"write"}},      {udml::Intent::InOut, {"read", "write"}},
      {udml::Intent::Return, {"allocate"}}, {udml::Intent::In, {}},
      {udml::Intent::Param, {}},           {udml::Intent::Metadata, {}},
  };
  OpBuilder builder(&context);
  SmallVector<Attribute> all;
  for (const Case &c : cases)
    all.push_back(udml::IntentAttr::get(&context, c.intent));
  ArrayAttr intents = builder.getArrayAttr(all);
  for (auto [index, c] : llvm::enumerate(cases)) {
    SCOPED_TRACE(udml::stringifyIntent(c.intent).str());
    EXPECT_EQ(effectNames(getIntentEffects(intents, index)), c.effects);
  }
  // Past the array, and on an entry that is no intent: nothing.
  EXPECT_TRUE(getIntentEffects(intents, all.size()).empty());
  EXPECT_TRUE(getIntentEffects(builder.getArrayAttr({builder.getI32IntegerAttr(2)}), 0).empty());
}

TEST_F(InterfacesTest, PrepareKernelAttributes) {
  struct Case {
    const char *groups;
    const char *types;
    std::vector<std::pair<std::string, std::vector<int64_t>>> attributes;
  };
  const Case cases[] = {
      {"%x, %x *, %x", "f32, f32, f32", {{"input_range", {0, 2}}, {"output_range", {2, 3}}}},
      {" *, %x, %x, %x", "f32, f32, f32", {{"output_range", {0, 3}}}},
      {"%x *, ", "f32", {{"input_range", {0, 1}}}},
      {" *, ", "", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.groups);
    std::string comma = std::string(c.types).empty() ? "" : ", ";
    std::string source = std::string("exec.function @f(%x: f32, %c: !exec.context<\"k\">) {\n") +
                         "  %0 = exec.prepare<@k>(" + c.groups + ") outs = (%c) : (" + c.types +
                         comma + "!exec.context<\"k\">) -> !exec.context<\"k\">\n" +
                         "  exec.return\n}\n";
    OwningOpRef<ModuleOp> module = parse(source);
    ASSERT_TRUE(module);
    auto prepare = first<PrepareOp>(*module);
    std::vector<std::pair<std::string, std::vector<int64_t>>> attributes;
    for (NamedAttribute attribute : prepare.getKernelAttributes()) {
      std::vector<int64_t> range;
      for (Attribute bound : cast<ArrayAttr>(attribute.getValue())) {
        auto integer = cast<IntegerAttr>(bound);
        EXPECT_TRUE(integer.getType().isSignlessInteger(64));
        range.push_back(integer.getInt());
      }
      attributes.emplace_back(attribute.getName().str(), range);
    }
    EXPECT_EQ(attributes, c.attributes);
  }
  // The other phases have no kernel attributes.
  OwningOpRef<ModuleOp> module = parse(kPhases);
  ASSERT_TRUE(module);
  module->walk([&](KernelBackedOpInterface op) {
    if (!isa<PrepareOp>(op))
      EXPECT_TRUE(op.getKernelAttributes().empty()) << op->getName().getStringRef().str();
  });
}

TEST_F(InterfacesTest, InOutOperands) {
  OwningOpRef<ModuleOp> module = parse(kPhases);
  ASSERT_TRUE(module);
  auto function = first<FunctionOp>(*module);
  Block &body = function.getBody().front();
  Value y = body.getArgument(4), c = body.getArgument(3), t = body.getArgument(2);
  std::vector<std::vector<Value>> inOuts;
  module->walk([&](DPSOpInterface op) {
    MutableOperandRange range = op.getInOutsMutable();
    inOuts.emplace_back(OperandRange(range).begin(), OperandRange(range).end());
  });
  EXPECT_EQ(inOuts, (std::vector<std::vector<Value>>{{c}, {c}, {t}, {y}}));
}

TEST_F(InterfacesTest, InOutRangeOfACallKeepsTheSegmentSizes) {
  OwningOpRef<ModuleOp> module = parse(R"(
exec.function @f(%x: f32, %y: f32) {
  %0 = exec.call<@k>(%x) outs = (%y) {output_intents = [#udml.intent<out>]} : (f32, f32) -> f32
  exec.return
}
)");
  ASSERT_TRUE(module);
  auto call = first<CallOp>(*module);
  Value x = call.getInputs()[0];
  call.getInOutsMutable().append(x);
  EXPECT_EQ(call.getProperties().operandSegmentSizes, (std::array<int32_t, 2>{1, 2}));
  EXPECT_EQ(call.getOutputs().size(), 2u);
  call.getInOutsMutable().clear();
  EXPECT_EQ(call.getProperties().operandSegmentSizes, (std::array<int32_t, 2>{1, 0}));
  EXPECT_EQ(call.getInputs().size(), 1u);
}

TEST_F(InterfacesTest, InferenceInvariance) {
  OwningOpRef<ModuleOp> module = parse(R"(
exec.function @f(%x: f32, %c: !exec.context<"k">, %u: !exec.task<f32>) {
  %0 = exec.reshape<@k>(%x) outs = (%c) : (f32, !exec.context<"k">) -> !exec.context<"k">
  %1 = exec.call dispatch <@use>(%0) outs = (%u) {output_intents = [#udml.intent<return>]} : (!exec.context<"k">, !exec.task<f32>) -> !exec.task<f32>
  %2 = exec.reshape<@k>(%x) outs = (%c) : (f32, !exec.context<"k">) -> !exec.context<"k">
  exec.call<@use>(%2) {output_intents = []} : (!exec.context<"k">) -> ()
  %3 = exec.init<@k>() : () -> !exec.context<"k">
  exec.return
}
)");
  ASSERT_TRUE(module);
  auto function = first<FunctionOp>(*module);
  Value x = function.getArgument(0), c = function.getArgument(1);
  std::vector<ReshapeOp> reshapes = all<ReshapeOp>(*module);
  ASSERT_EQ(reshapes.size(), 2u);
  llvm::DenseSet<Value> invariants{x, c};
  // A use by a dispatching call escapes; one by a plain call does not.
  EXPECT_FALSE(cast<ConditionallyInferenceInvariantOpInterface>(*reshapes[0])
                   .isInferenceInvariant(invariants));
  EXPECT_TRUE(cast<ConditionallyInferenceInvariantOpInterface>(*reshapes[1])
                  .isInferenceInvariant(invariants));
  // Every operand must be known.
  EXPECT_FALSE(cast<ConditionallyInferenceInvariantOpInterface>(*reshapes[1])
                   .isInferenceInvariant(llvm::DenseSet<Value>{x}));
  // No operands and no users: invariant for an empty set.
  EXPECT_TRUE(cast<ConditionallyInferenceInvariantOpInterface>(*first<InitOp>(*module))
                  .isInferenceInvariant({}));
  std::vector<CallOp> calls = all<CallOp>(*module);
  EXPECT_TRUE(calls[0].isEscaping());
  EXPECT_FALSE(calls[1].isEscaping());
}

TEST_F(InterfacesTest, PhasesWithoutResultUsesAreDeadUnlessEffectful) {
  OwningOpRef<ModuleOp> module = parse(kPhases);
  ASSERT_TRUE(module);
  std::vector<std::string> dead;
  module->walk([&](KernelBackedOpInterface op) {
    if (isOpTriviallyDead(op))
      dead.push_back(op->getName().getStringRef().str());
  });
  EXPECT_EQ(dead, (std::vector<std::string>{"exec.init", "exec.reshape", "exec.infer_type"}));
}

TEST_F(InterfacesTest, ChecksOnOpsWithoutTheInterface) {
  OwningOpRef<ModuleOp> module = parse(kPhases);
  ASSERT_TRUE(module);
  EXPECT_TRUE(failed(verifyOutputIntentOp(first<FunctionOp>(*module))));
  EXPECT_TRUE(failed(verifyDPSOp(first<InitOp>(*module))));
  EXPECT_EQ(messages, (std::vector<std::string>{"'exec.function' op not an intent qualified op",
                                                "'exec.init' op not a DPS op"}));
}

TEST_F(InterfacesTest, KernelBackedOpWithoutIntentsFailsWithoutAMessage) {
  OpBuilder builder(&context);
  auto op = KernelWithoutIntentsOp::create(builder, unknown(), TypeRange());
  EXPECT_TRUE(failed(verify(op)));
  EXPECT_TRUE(messages.empty());
  op->erase();
}

TEST_F(InterfacesTest, AwaitableConstraint) {
  OwningOpRef<ModuleOp> module = parse(R"(
exec.function @f(%a: !exec.async.future<f32>, %b: !exec.async.memref<4xf32>, %c: !exec.task_result<i32>) {
  "exec.test.awaitables"(%a, %b, %c) : (!exec.async.future<f32>, !exec.async.memref<4xf32>, !exec.task_result<i32>) -> ()
  exec.return
}
)");
  EXPECT_TRUE(module);
  EXPECT_FALSE(tryParse(R"(
exec.function @f(%a: !exec.async.future<f32>, %b: !exec.task<f32>) {
  "exec.test.awaitables"(%a, %b) : (!exec.async.future<f32>, !exec.task<f32>) -> ()
  exec.return
}
)"));
  EXPECT_EQ(messages, std::vector<std::string>{"'exec.test.awaitables' op operand #1 must be "
                                               "variadic of Awaitable type, but got "
                                               "'!exec.task<f32>'"});
}

/// A program form for the compute stream, as the program serializer gives.
struct StreamSerialization
    : public ZULK::ZULKSerializableType::ExternalModel<StreamSerialization,
                                                        ComputeStreamType> {
  Type toZULKSerializableType(Type type) const { return type; }
  StringRef getKernelId(Type) const { return "ComputeStream"; }
};

TEST_F(InterfacesTest, KernelNameForType) {
  ComputeStreamType::attachInterface<StreamSerialization>(context);
  EXPECT_EQ(kernelNameForType(unknown(), ComputeStreamType::get(&context), "copy"),
            StringAttr::get(&context, "ComputeStream.copy"));
  EXPECT_TRUE(messages.empty());
  // Vectors have no program form.
  Type vector = VectorType::get({2}, Float32Type::get(&context));
  EXPECT_FALSE(kernelNameForType(unknown(), vector, "copy"));
  EXPECT_EQ(messages, std::vector<std::string>{"Type does not provide kernel id: 'vector<2xf32>'"});
}

TEST_F(InterfacesTest, CompanionFunctions) {
  OwningOpRef<ModuleOp> module = parse(R"(
exec.function @f()
exec.function @"$f"()
func.func private @"~f"()
)");
  ASSERT_TRUE(module);
  SymbolTable table(*module);
  auto f = first<FunctionOp>(*module);
  EXPECT_EQ(lookupInitFunction(table, f), table.lookup<FunctionOp>("$f"));
  EXPECT_TRUE(lookupInitFunction(table, f));
  // Another op under the name, or none, is no companion.
  EXPECT_FALSE(lookupReshapeFunction(table, f));
  EXPECT_FALSE(lookupPrepareFunction(table, f));

  StringAttr name = StringAttr::get(&context, "f");
  EXPECT_EQ(getTypeInferenceFunctionName(name).getValue(), "#f");
  EXPECT_EQ(getInitFunctionName(name).getValue(), "$f");
  EXPECT_EQ(getReshapeFunctionName(name).getValue(), "~f");
  EXPECT_EQ(getPrepareFunctionName(name).getValue(), "!f");
  EXPECT_TRUE(isInitFunctionName("$f"));
  EXPECT_TRUE(isInitFunctionName("$"));
  EXPECT_FALSE(isInitFunctionName(""));
  EXPECT_FALSE(isInitFunctionName("f$"));
}

TEST_F(InterfacesTest, ComputeStreamInScope) {
  OwningOpRef<ModuleOp> module = parse(R"(
exec.function @with_stream(%x: f32, %s: !exec.compute_stream) {
  exec.call<@in_function>() {output_intents = []} : () -> ()
  exec.isolated_group<"a">(%x, %s) {
  ^bb0(%a: f32, %b: !exec.compute_stream):
    exec.call<@in_group_without_stream>() {output_intents = []} : () -> ()
    exec.isolated_group<"b">(%b) {
    ^bb0(%c: !exec.compute_stream):
      exec.call<@in_group_with_stream>() {output_intents = []} : () -> ()
      exec.yield()
    } : (!exec.compute_stream) -> ()
    exec.yield()
  } : (f32, !exec.compute_stream) -> ()
  exec.return
}
exec.function @stream_is_a_destination(%s: !exec.compute_stream) outs = (%d: !exec.compute_stream) -> !exec.compute_stream {
  exec.call<@stream_among_destinations>() {output_intents = []} : () -> ()
  exec.return %d : !exec.compute_stream
}
exec.function @second_not_a_stream(%s: !exec.compute_stream, %x: f32) {
  exec.call<@second_argument_not_a_stream>() {output_intents = []} : () -> ()
  exec.return
}
)");
  ASSERT_TRUE(module);
  auto functions = all<FunctionOp>(*module);
  ASSERT_EQ(functions.size(), 3u);
  Value functionStream = functions[0].getArgument(1);
  auto groups = all<IsolatedGroupOp>(*module);
  ASSERT_EQ(groups.size(), 2u);
  IsolatedGroupOp inner = groups[0], outer = groups[1];
  Value innerStream = inner.getRegion().getArgument(0);

  std::map<std::string, Value> streams;
  module->walk([&](CallOp call) { streams[call.getIdentifier().str()] = findComputeStream(call); });
  EXPECT_EQ(streams["in_function"], functionStream);
  // Inside a group only the group's own first argument counts.
  EXPECT_EQ(streams["in_group_without_stream"], Value());
  EXPECT_EQ(streams["in_group_with_stream"], innerStream);
  // The second argument is a destination here, not an input.
  EXPECT_EQ(streams["stream_among_destinations"], Value());
  EXPECT_EQ(streams["second_argument_not_a_stream"], Value());
  EXPECT_EQ(getComputeStreamOfGroup(outer), Value());
  EXPECT_EQ(getComputeStreamArgument(functions[0]), functionStream);
  // Outside every function and group there is none.
  EXPECT_EQ(findComputeStream(functions[0]), Value());
}

TEST_F(InterfacesTest, ViewTypeCompatibility) {
  struct Case {
    const char *lhs;
    const char *rhs;
    bool compatible;
  };
  const Case cases[] = {
      {"memref<4x?xf32>", "memref<4x8xf32>", true},
      {"memref<4xf32>", "memref<4x8xf32>", true},
      {"memref<f32>", "memref<4x8xf32>", true},
      {"memref<4x8xf32>", "memref<4x9xf32>", false},
      {"memref<4xf32>", "memref<4xf16>", false},
      {"tensor<4xf32>", "memref<4xf32>", true},
      {"memref<*xf32>", "memref<4xf32>", true},
      {"f32", "memref<4xf32>", false},
      {"memref<4xf32>", "f32", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.lhs) + " " + c.rhs);
    EXPECT_EQ(areViewTypesCompatible(parseTy(c.lhs), parseTy(c.rhs)), c.compatible);
  }
}

} // namespace
} // namespace ExecDialectTests
