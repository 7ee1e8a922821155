// The ops of the execution dialect as the compiler builds them: builders and
// creation functions, properties to and from dictionaries, adaptors, and
// the properties' bytecode in the older segment-size encoding.

#include "AttributeTape.h"
#include "ExecDialectTestSupport.h"

#include "compiler/dialects/exec/ExecCreation.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Transforms/GreedyPatternRewriteDriver.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

namespace ExecDialectTests {
namespace {

class ExecOpsTest : public ExecBuildingTest {
protected:
  ArrayAttr intents(ArrayRef<udml::Intent> values) {
    SmallVector<Attribute> attrs;
    for (udml::Intent value : values)
      attrs.push_back(udml::IntentAttr::get(&context, value));
    return builder.getArrayAttr(attrs);
  }
};

TEST_F(ExecOpsTest, StringIdentifierBuildersMakeVerifiedOps) {
  Block &block = body({f32(), context_("k"), f32()});
  Value x = block.getArgument(0), c = block.getArgument(1), y = block.getArgument(2);
  auto init = InitOp::create(builder, unknown(), context_("k"), "k", ValueRange{x});
  auto prepare = PrepareOp::create(builder, unknown(), context_("k"), "k", ValueRange{x},
                                   ValueRange{y}, c);
  auto reshape = ReshapeOp::create(builder, unknown(), context_("k"), "k", ValueRange{x}, c);
  auto call = CallOp::create(builder, unknown(), TypeRange{f32()}, "kernel", ValueRange{x},
                             ValueRange{y}, intents({udml::Intent::Out}), /*isDispatch=*/false);
  ReturnOp::create(builder, unknown());
  EXPECT_TRUE(succeeded(verify(*module)));
  EXPECT_TRUE(messages.empty());

  EXPECT_EQ(init.getIdentifierAttr(), FlatSymbolRefAttr::get(&context, "k"));
  EXPECT_EQ(init.getIdentifier(), "k");
  EXPECT_EQ(prepare.getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(prepare.getContextOperand(), c);
  // An execution pass finds the context through the index of group 2.
  EXPECT_EQ(prepare.getODSOperandIndexAndLength(2), (std::pair<unsigned, unsigned>{2, 1}));
  EXPECT_EQ(reshape->getOperands().back(), c);
  EXPECT_EQ(reshape.getInputs().size(), 1u);
  EXPECT_FALSE(call.getIsDispatch());
  call.setIdentifier("other");
  EXPECT_EQ(call.getIdentifier(), "other");
  call.setIsDispatch(true);
  EXPECT_TRUE(call.getIsDispatchAttr());
  call.setIsDispatch(false);
  EXPECT_FALSE(call.getIsDispatchAttr());
}

TEST_F(ExecOpsTest, FunctionBuilderStoresArgumentAttributesOnlyWhenOneIsSet) {
  FunctionType type = builder.getFunctionType({f32(), f32()}, {f32()});
  DictionaryAttr empty = builder.getDictionaryAttr({});
  DictionaryAttr tagged = builder.getDictionaryAttr(builder.getNamedAttr("e.tag", builder.getUnitAttr()));
  auto plain = FunctionOp::create(builder, unknown(), "plain", type,
                                  ArrayRef<NamedAttribute>{}, ArrayRef<DictionaryAttr>{empty, empty});
  auto withAttrs = FunctionOp::create(
      builder, unknown(), "with_attrs", type,
      {builder.getNamedAttr("e.flag", builder.getUnitAttr())},
      ArrayRef<DictionaryAttr>{empty, tagged});
  EXPECT_FALSE(plain.getArgAttrsAttr());
  EXPECT_EQ(plain.getBody().getBlocks().size(), 0u);
  ASSERT_TRUE(withAttrs.getArgAttrsAttr());
  EXPECT_EQ(withAttrs.getArgAttrsAttr(), builder.getArrayAttr({empty, tagged}));
  EXPECT_TRUE(withAttrs->hasAttr("e.flag"));
  EXPECT_EQ(withAttrs.getFunctionType(), type);
  // A body-less function is a symbol but not a declaration; the private one
  // may be dropped when unused.
  EXPECT_EQ(plain.getCallableRegion(), nullptr);
  EXPECT_FALSE(cast<SymbolOpInterface>(*plain).isDeclaration());
  plain.setPrivate();
  EXPECT_TRUE(cast<SymbolOpInterface>(*plain).canDiscardOnUseEmpty());
  EXPECT_FALSE(cast<SymbolOpInterface>(*withAttrs).canDiscardOnUseEmpty());
}

TEST_F(ExecOpsTest, IsolatedGroupBuilderAddsItsRegion) {
  Block &block = body({f32()});
  auto group = IsolatedGroupOp::create(builder, unknown(), TypeRange{f32()},
                                       ValueRange{block.getArgument(0)}, "npu");
  EXPECT_EQ(group.getDelegateId(), "npu");
  EXPECT_EQ(group->getNumRegions(), 1u);
  EXPECT_TRUE(group.getRegion().empty());
  // Entering the group passes all its operands to the region.
  SmallVector<RegionSuccessor> successors;
  group.getSuccessorRegions(RegionBranchPoint::parent(), successors);
  ASSERT_EQ(successors.size(), 1u);
  EXPECT_EQ(successors[0].getSuccessor(), &group.getRegion());
  EXPECT_EQ(group.getEntrySuccessorOperands(successors[0]), group->getOperands());
}

TEST_F(ExecOpsTest, PropertiesFromADictionary) {
  Block &block = body({f32()});
  auto call = CallOp::create(builder, unknown(), TypeRange{}, "k",
                             ValueRange{block.getArgument(0)}, ValueRange{},
                             intents({}), /*isDispatch=*/false);
  auto nested = SymbolRefAttr::get(&context, "k", {FlatSymbolRefAttr::get(&context, "n")});
  auto dictionary = [&](StringRef key, Attribute value) {
    return builder.getDictionaryAttr(builder.getNamedAttr(key, value));
  };
  struct Case {
    Attribute attribute;
    const char *message;
  };
  const Case cases[] = {
      {builder.getI32IntegerAttr(1), "expected DictionaryAttr to set properties"},
      {dictionary("identifier", nested),
       "Invalid attribute `identifier` in property conversion: @k::@n"},
      {dictionary("identifier", builder.getStringAttr("k")),
       "Invalid attribute `identifier` in property conversion: \"k\""},
      {dictionary("output_intents", builder.getI32IntegerAttr(2)),
       "Invalid attribute `output_intents` in property conversion: 2 : i32"},
      {dictionary("isDispatch", builder.getBoolAttr(true)),
       "Invalid attribute `isDispatch` in property conversion: true"},
  };
  for (const Case &c : cases) {
    messages.clear();
    EXPECT_TRUE(failed(call->setPropertiesFromAttribute(
        c.attribute, [&] { return emitError(unknown()); })));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
  // The older name of the segment sizes is read.
  messages.clear();
  EXPECT_TRUE(succeeded(call->setPropertiesFromAttribute(
      dictionary("operand_segment_sizes", builder.getDenseI32ArrayAttr({0, 1})),
      [&] { return emitError(unknown()); })));
  EXPECT_EQ(call.getProperties().operandSegmentSizes, (std::array<int32_t, 2>{0, 1}));
  auto back = dyn_cast_or_null<DictionaryAttr>(call->getPropertiesAsAttribute());
  ASSERT_TRUE(back);
  EXPECT_EQ(back.get("operandSegmentSizes"), builder.getDenseI32ArrayAttr({0, 1}));
  EXPECT_FALSE(back.get("operand_segment_sizes"));
  // Ops without properties refuse a dictionary.
  auto ret = ReturnOp::create(builder, unknown());
  messages.clear();
  EXPECT_TRUE(failed(ret->setPropertiesFromAttribute(
      dictionary("x", builder.getUnitAttr()), [&] { return emitError(unknown()); })));
  EXPECT_EQ(messages, std::vector<std::string>{"this operation does not support properties"});
}

TEST_F(ExecOpsTest, PropertiesToADictionaryAndBack) {
  // Without an identifier an init has nothing to give.
  InitOp::Properties none;
  EXPECT_FALSE(InitOp::getPropertiesAsAttr(&context, none));

  OwningOpRef<ModuleOp> parsed = parse(R"(
exec.function @f(%x: f32, %s: !exec.compute_stream) outs = (%y: f32) -> f32 {
  %0 = exec.encode<@k>(%x) outs = (%y) to %s {output_intents = [#udml.intent<out>]} : (!exec.compute_stream, f32, f32) -> f32
  exec.return %0 : f32
}
)");
  ASSERT_TRUE(parsed);
  auto encode = first<EncodeOp>(*parsed);
  Attribute dictionary = encode->getPropertiesAsAttribute();
  EncodeOp::Properties copy;
  ASSERT_TRUE(succeeded(EncodeOp::setPropertiesFromAttr(
      copy, dictionary, [&] { return emitError(unknown()); })));
  EXPECT_TRUE(copy == encode.getProperties());
  EXPECT_EQ(EncodeOp::computePropertiesHash(copy),
            EncodeOp::computePropertiesHash(encode.getProperties()));
  EXPECT_EQ(copy.operandSegmentSizes, (std::array<int32_t, 3>{1, 1, 1}));
}

TEST_F(ExecOpsTest, AdaptorsReportWithTheOpName) {
  Block &block = body({f32()});
  Value x = block.getArgument(0);
  auto badIntents = builder.getArrayAttr({builder.getStringAttr("out")});
  struct Case {
    std::function<LogicalResult()> verify;
    const char *message;
  };
  const Case cases[] = {
      {[&] { return InitOp::Adaptor(ValueRange{x}, DictionaryAttr(), InitOp::Properties())
                        .verify(unknown()); },
       "'exec.init' op requires attribute 'identifier'"},
      {[&] { return PrepareOp::Adaptor(ValueRange{x}, DictionaryAttr(), PrepareOp::Properties())
                        .verify(unknown()); },
       "'exec.prepare' op requires attribute 'identifier'"},
      {[&] { return ReshapeOp::Adaptor(ValueRange{x}, DictionaryAttr(), ReshapeOp::Properties())
                        .verify(unknown()); },
       "'exec.reshape' op requires attribute 'identifier'"},
      {[&] {
         InferTypeOp::Properties properties;
         properties.identifier = FlatSymbolRefAttr::get(&context, "k");
         return InferTypeOp::Adaptor(ValueRange{x}, DictionaryAttr(), properties).verify(unknown());
       },
       "'exec.infer_type' op requires attribute 'output_intents'"},
      {[&] {
         EncodeOp::Properties properties;
         properties.identifier = FlatSymbolRefAttr::get(&context, "k");
         properties.output_intents = badIntents;
         return EncodeOp::Adaptor(ValueRange{x}, DictionaryAttr(), properties).verify(unknown());
       },
       "'exec.encode' op attribute 'output_intents' failed to satisfy constraint: array of "
       "intents"},
      {[&] { return CallOp::Adaptor(ValueRange{x}, DictionaryAttr(), CallOp::Properties())
                        .verify(unknown()); },
       "'exec.call' op requires attribute 'identifier'"},
      {[&] {
         return FunctionOp::Adaptor(ValueRange{}, DictionaryAttr(), FunctionOp::Properties())
             .verify(unknown());
       },
       "'exec.function' op requires attribute 'function_type'"},
      {[&] {
         return IsolatedGroupOp::Adaptor(ValueRange{}, DictionaryAttr(),
                                         IsolatedGroupOp::Properties())
             .verify(unknown());
       },
       "'exec.isolated_group' op requires attribute 'delegate_id'"},
  };
  for (const Case &c : cases) {
    messages.clear();
    EXPECT_TRUE(failed(c.verify()));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
}

TEST_F(ExecOpsTest, CreationFunctions) {
  Block &block = body({f32(), f32()});
  Value x = block.getArgument(0), y = block.getArgument(1);
  auto init = makeInitOpWithType(builder, unknown(), context_("k"), "k", ValueRange{x});
  EXPECT_TRUE(succeeded(verify(init)));
  // A failable creation reports and gives no op.
  auto refused = tryMakeCallOpWithTypes(
      builder, unknown(), TypeRange{f32()}, ValueRange{x, y},
      {builder.getNamedAttr("identifier", FlatSymbolRefAttr::get(&context, "k")),
       builder.getNamedAttr("isDispatch", builder.getUnitAttr()),
       builder.getNamedAttr("output_intents", intents({udml::Intent::InOut})),
       builder.getNamedAttr("operandSegmentSizes", builder.getDenseI32ArrayAttr({1, 1}))});
  EXPECT_FALSE(refused);
  EXPECT_EQ(messages, std::vector<std::string>{"'exec.call' op must only have 'return' "
                                               "output intents"});
  EXPECT_EQ(block.getOperations().size(), 1u);
}

TEST_F(ExecOpsTest, GroupPatternsLeaveMismatchedGroupsAlone) {
  // Two operands for one region argument, and a yield of one value for two
  // results: the verifier reports these; the patterns do not drop values.
  OwningOpRef<ModuleOp> parsed = parseUnverified(R"(
exec.function @f(%x: f32, %y: f32) {
  %0:2 = "exec.isolated_group"(%x, %y) <{delegate_id = "cpu"}> ({
  ^bb0(%a: f32):
    exec.call<@k>(%a) {output_intents = []} : (f32) -> ()
    exec.yield(%a) : f32
  }) : (f32, f32) -> (f32, f32)
  exec.return
}
)");
  ASSERT_TRUE(parsed);
  RewritePatternSet patterns(&context);
  IsolatedGroupOp::getCanonicalizationPatterns(patterns, &context);
  (void)applyPatternsGreedily(*parsed, std::move(patterns));
  auto group = first<IsolatedGroupOp>(*parsed);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->getNumOperands(), 2u);
  EXPECT_EQ(group->getNumResults(), 2u);
  EXPECT_EQ(group.getRegion().getNumArguments(), 1u);
}

TEST_F(ExecOpsTest, OlderBytecodeStoresSegmentSizesAsAnAttribute) {
  OwningOpRef<ModuleOp> parsed = parse(R"(
exec.function @f(%x: f32, %y: f32) {
  %0 = exec.call<@k>(%x) outs = (%y) {output_intents = [#udml.intent<out>]} : (f32, f32) -> f32
  exec.return
}
)");
  ASSERT_TRUE(parsed);
  auto call = first<CallOp>(*parsed);

  // Version 5: identifier, dispatch flag, segment sizes, intents.
  AttributeTape tape;
  AttributeTape::Writer writer(tape, 5);
  call.writeProperties(writer);
  ASSERT_EQ(tape.attributes.size(), 4u);
  EXPECT_EQ(tape.attributes[2], DenseI32ArrayAttr::get(&context, {1, 1}));
  EXPECT_TRUE(tape.integers.empty());
  FailureOr<CallOp::Properties> back = tape.readBack<CallOp>(&context, 5);
  ASSERT_TRUE(succeeded(back));
  EXPECT_TRUE(*back == call.getProperties());
  // Three sizes for the two groups of a call do not read.
  tape.attributes[2] = DenseI32ArrayAttr::get(&context, {1, 1, 0});
  messages.clear();
  EXPECT_TRUE(failed(tape.readBack<CallOp>(&context, 5)));
  EXPECT_EQ(messages, std::vector<std::string>{"size mismatch for operand/result_segment_size"});
}

} // namespace
} // namespace ExecDialectTests
