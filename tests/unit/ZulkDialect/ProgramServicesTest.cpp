// Services of the program dialect: function base names, symbol kinds, the
// attributes' builders, the operand type's program form, the value op's
// effects and the move canonicalization's reason.

#include "ZulkDialectTestSupport.h"

#include "compiler/dialects/serializable/SerializableInterfaces.h"
#include "compiler/dialects/zulk/ZulkServices.h"

#include "mlir/IR/PatternMatch.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Transforms/GreedyPatternRewriteDriver.h"

using namespace mlir;
using namespace mlir::zulk;

namespace ZulkDialectTests {
namespace {

class ProgramServicesTest : public ZulkDialectTest {};

TEST_F(ProgramServicesTest, FunctionBaseNames) {
  struct Case {
    const char *name;
    std::optional<const char *> base;
  };
  const Case cases[] = {
      {"#k", "k"},         {"~k", "k"},          {"!k", "k"},
      {"!", ""},           {"$f_0arg", "f"},     {"$main_12arg", "main"},
      {"$main_arg", "main_arg"}, {"$main_1xarg", "main_1xarg"},
      {"$a_1_2arg", "a_1"}, {"$main", "main"},   {"$", ""},
      {"lumora", "lumora"}, {"plain", std::nullopt},
  };
  std::string source;
  for (const Case &c : cases) {
    std::string attributes = StringRef(c.name) == "lumora"
                                 ? ", attributes = {exec.lumora_model}"
                                 : "";
    source += "zulk.symbol @\"" + std::string(c.name) +
              "\" <kind = function, name = \"n\", type = () -> (), "
              "output_intents = []" +
              attributes + ">\nzulk.function @\"" + c.name + "\"()\n";
  }
  OwningOpRef<ModuleOp> module = parse(source);
  ASSERT_TRUE(module);
  std::vector<FunctionOp> functions = all<FunctionOp>(*module);
  ASSERT_EQ(functions.size(), std::size(cases));
  for (size_t i = 0; i < functions.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::optional<StringRef> base = getFunctionBaseName(functions[i]);
    ASSERT_EQ(base.has_value(), cases[i].base.has_value());
    if (base) {
      EXPECT_EQ(*base, *cases[i].base);
    }
  }
}

TEST_F(ProgramServicesTest, SymbolKindKeywordsAndNumbers) {
  const std::pair<SymbolKind, const char *> kinds[] = {
      {SymbolKind::function, "function"},
      {SymbolKind::kernel, "kernel"},
      {SymbolKind::delegate, "delegate"}};
  for (uint64_t number = 0; number < 3; ++number) {
    auto [kind, keyword] = kinds[number];
    EXPECT_EQ(stringifySymbolKind(kind), keyword);
    EXPECT_EQ(symbolizeSymbolKind(keyword), kind);
    EXPECT_EQ(symbolizeSymbolKind(number), kind);
  }
  EXPECT_EQ(stringifySymbolKind(static_cast<SymbolKind>(3)), "");
  EXPECT_FALSE(symbolizeSymbolKind(uint64_t(3)));
  EXPECT_FALSE(symbolizeSymbolKind("Kernel"));
}

TEST_F(ProgramServicesTest, AttributeBuilders) {
  EXPECT_EQ(DataRefAttr::get(&context),
            parseAttr<DataRefAttr>(
                "#zulk.data_ref<segment = -1, record = -1, offset = -1>"));
  EXPECT_FALSE(DataRefAttr::get(&context).isResolved());
  EXPECT_FALSE(DataRefAttr::get(&context, 0, -1, 0).isResolved());
  EXPECT_TRUE(DataRefAttr::get(&context, 0, 0, 0).isResolved());

  Type i32 = IntegerType::get(&context, 32);
  Attribute out = udml::IntentAttr::get(&context, udml::Intent::Out);
  auto built = SymbolAttr::get(&context, SymbolKind::kernel, "k", TypeRange{i32},
                               TypeRange{i32}, ArrayRef<Attribute>{out},
                               ArrayRef<NamedAttribute>{});
  EXPECT_EQ(built, parseAttr<SymbolAttr>(
                       "#zulk.symbol<kind = kernel, name = \"k\", type = (i32) "
                       "-> i32, output_intents = [#udml.intent<out>], "
                       "attributes = {}>"));
  EXPECT_EQ(built.getAttributes(), DictionaryAttr::get(&context));

  // A kind outside the enumeration prints as an empty word.
  auto odd = SymbolAttr::get(&context, static_cast<SymbolKind>(7),
                             StringAttr::get(&context, "x"),
                             FunctionType::get(&context, {}, {}),
                             ArrayAttr::get(&context, {}), DictionaryAttr::get(&context));
  EXPECT_EQ(str(odd), "#zulk.symbol<kind = , name = \"x\", type = () -> (), "
                      "output_intents = []>");
}

TEST_F(ProgramServicesTest, OperandTypeIsItsOwnProgramForm) {
  auto type = OperandType::get(&context, "Context", ArrayAttr::get(&context, {}));
  auto serializable = dyn_cast<QUIB::Compiler::ZULK::ZULKSerializableType>(type);
  ASSERT_TRUE(serializable);
  EXPECT_EQ(serializable.toZULKSerializableType(), type);
  EXPECT_EQ(serializable.getKernelId(), "Context");
  EXPECT_FALSE(isa<QUIB::Compiler::ZULK::ZULKSerializableType>(
      RegisterType::get(&context)));
}

TEST_F(ProgramServicesTest, ValueOpAllocatesItsRegister) {
  OwningOpRef<ModuleOp> module = parse(R"(
    zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
    zulk.function @f() {
      %r = zulk.value
    })");
  ASSERT_TRUE(module);
  auto value = first<ValueOp>(*module);
  SmallVector<MemoryEffects::EffectInstance> effects;
  cast<MemoryEffectOpInterface>(value.getOperation()).getEffects(effects);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_TRUE(isa<MemoryEffects::Allocate>(effects[0].getEffect()));
  EXPECT_EQ(effects[0].getValue(), value.getResult());
  EXPECT_EQ(value.getType(), RegisterType::get(&context));
}

/// Records the reasons of failed matches.
struct ReasonListener : public RewriterBase::Listener {
  void notifyMatchFailure(Location,
                          function_ref<void(Diagnostic &)> reason) override {
    Diagnostic diagnostic(UnknownLoc::get(context), DiagnosticSeverity::Remark);
    reason(diagnostic);
    reasons.push_back(diagnostic.str());
  }
  MLIRContext *context = nullptr;
  std::vector<std::string> reasons;
};

TEST_F(ProgramServicesTest, MoveBetweenIoRegistersSaysWhy) {
  OwningOpRef<ModuleOp> module = parse(R"(
    zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> !zulk.reg, output_intents = [#udml.intent<out>]>
    zulk.function @f(%in: !zulk.reg) outs = (%out: !zulk.reg) {
      zulk.region "default_entrypoint" {
        zulk.move %in to %out
      }
    })");
  ASSERT_TRUE(module);
  RewritePatternSet patterns(&context);
  MoveOp::getCanonicalizationPatterns(patterns, &context);
  ReasonListener listener;
  listener.context = &context;
  GreedyRewriteConfig config;
  config.setListener(&listener);
  (void)applyPatternsGreedily(*module, std::move(patterns), config);
  EXPECT_EQ(all<MoveOp>(*module).size(), 1u);
  EXPECT_NE(std::find(listener.reasons.begin(), listener.reasons.end(),
                      "Can't fold between I/O registers"),
            listener.reasons.end());
}

TEST_F(ProgramServicesTest, FunctionBuildersAndAccessors) {
  OpBuilder builder(&context);
  OwningOpRef<ModuleOp> module = ModuleOp::create(UnknownLoc::get(&context));
  builder.setInsertionPointToEnd(module->getBody());
  Type reg = RegisterType::get(&context);
  auto function = FunctionOp::create(builder, UnknownLoc::get(&context), "main",
                                     FunctionType::get(&context, {reg, reg, reg}, {}),
                                     uint16_t(1));
  EXPECT_EQ(function.getSymName(), "main");
  EXPECT_EQ(function.getNumInputs(), 1u);
  EXPECT_EQ(function.getNumOutputs(), 2u);
  EXPECT_EQ(function.getNumInputsAttr().getType(), IntegerType::get(&context, 16));
  ASSERT_EQ(function->getNumRegions(), 1u);
  EXPECT_TRUE(function.getRegion().empty());
}

TEST_F(ProgramServicesTest, ContainersAreBuiltWithoutABlock) {
  OpBuilder builder(&context);
  Location location = UnknownLoc::get(&context);
  OwningOpRef<ProgramOp> program = ProgramOp::create(builder, location);
  OwningOpRef<DataSegmentOp> segment =
      DataSegmentOp::create(builder, location, TypeRange{});
  for (Operation *op : {program->getOperation(), segment->getOperation()}) {
    SCOPED_TRACE(op->getName().getStringRef().str());
    messages.clear();
    ASSERT_EQ(op->getNumRegions(), 1u);
    EXPECT_TRUE(op->getRegion(0).empty());
    EXPECT_TRUE(failed(verify(op)));
    EXPECT_EQ(messages, std::vector<std::string>{
                            "'" + op->getName().getStringRef().str() +
                            "' op region #0 ('region') failed to verify "
                            "constraint: region with 1 blocks"});
    op->getRegion(0).emplaceBlock();
    EXPECT_TRUE(succeeded(verify(op)));
  }
}

TEST_F(ProgramServicesTest, PropertiesConvertToADictionaryAndBack) {
  Location location = UnknownLoc::get(&context);
  OwningOpRef<ModuleOp> module = parse(R"(
    zulk.symbol @k <kind = kernel, name = "k", type = () -> (), output_intents = []>
    zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> (), output_intents = []>
    zulk.function @f(%a: !zulk.reg) {
      zulk.region "default_entrypoint" {
        zulk.call dispatch @k(%a) {res_attrs = [{x}]}
      }
    })");
  ASSERT_TRUE(module);
  CallOp call = first<CallOp>(*module);
  Attribute dictionary = call->getPropertiesAsAttribute();
  ASSERT_TRUE(dictionary);
  OperationState state(location, CallOp::getOperationName());
  auto &properties = state.getOrAddProperties<CallOp::Properties>();
  ASSERT_TRUE(succeeded(CallOp::setPropertiesFromAttr(
      properties, dictionary, [&] { return emitError(location); })));
  EXPECT_TRUE(properties == call.getProperties());
  EXPECT_EQ(CallOp::computePropertiesHash(properties),
            CallOp::computePropertiesHash(call.getProperties()));
  EXPECT_EQ(properties.operandSegmentSizes[0], 1);
  EXPECT_EQ(properties.operandSegmentSizes[1], 0);

  // Properties with every member null give a null attribute.
  InvokeRegionOp::Properties empty;
  EXPECT_FALSE(InvokeRegionOp::getPropertiesAsAttr(&context, empty));
}

} // namespace
} // namespace ZulkDialectTests
