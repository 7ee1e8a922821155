// Intents of udml functions, calls and returns, and the pass that checks
// every intent provider.

#include "DialectTestSupport.h"

#include "compiler/dialects/udml/UdmlPasses.h"

#include "mlir/Pass/PassManager.h"

using namespace mlir;
using namespace mlir::udml;
using TarselDialectTests::DiagnosticCollector;

namespace {

class IntentTest : public TarselDialectTests::DialectTest {
protected:
  static std::vector<Intent> values(ArrayRef<IntentAttr> intents) {
    std::vector<Intent> result;
    for (IntentAttr intent : intents)
      result.push_back(intent.getValue());
    return result;
  }
};

struct FunctionCase {
  const char *name;
  const char *source;
  const char *function;
  std::vector<Intent> inputs;
  std::vector<Intent> outputs;
};

TEST_F(IntentTest, FunctionIntents) {
  const FunctionCase cases[] = {
      {"declaration", "udml.func @f(i32, f32) -> i64", "f", {Intent::In, Intent::In},
       {Intent::Out}},
      {"unused argument is a parameter, returned one an input",
       "udml.func @f(%a: i32, %b: i32) -> i32 { udml.return %a : i32 }", "f",
       {Intent::In, Intent::Param}, {Intent::Out}},
      {"explicit intents win over the body",
       R"(udml.func @f(%a: i32 {udml.intent = #udml.intent<inout>}, %b: i32)
              -> (i32 {udml.intent = #udml.intent<return>}) { udml.return %a : i32 })",
       "f", {Intent::InOut, Intent::Param}, {Intent::Return}},
      {"an explicit entry of another kind is ignored",
       R"(udml.func @f(%a: i32 {udml.intent = 3 : i32}) { udml.return })", "f",
       {Intent::Param}, {}},
      {"intents flow through calls",
       R"(udml.func @g(i32 {udml.intent = #udml.intent<inout>},
                       i32 {udml.intent = #udml.intent<metadata>})
              -> (i32 {udml.intent = #udml.intent<inout>})
          udml.func @f(%a: i32, %b: i32) -> i32 {
            %0 = udml.call @g(%a, %b) : (i32, i32) -> i32
            udml.return %0 : i32
          })",
       "f", {Intent::In, Intent::Metadata}, {Intent::InOut}},
      {"a recursive call answers as a declaration",
       R"(udml.func @f(%a: i32, %b: i32) -> i32 {
            %0 = udml.call @f(%b, %a) : (i32, i32) -> i32
            udml.return %0 : i32
          })",
       "f", {Intent::In, Intent::In}, {Intent::Out}},
      {"mutual recursion ends",
       R"(udml.func @even(%a: i32, %b: i32) -> i32 {
            %0 = udml.call @odd(%a) : (i32) -> i32
            udml.return %0 : i32
          }
          udml.func @odd(%a: i32) -> i32 {
            %0 = udml.call @even(%a, %a) : (i32, i32) -> i32
            udml.return %0 : i32
          })",
       "even", {Intent::In, Intent::Param}, {Intent::Out}},
  };
  for (const FunctionCase &c : cases) {
    SCOPED_TRACE(c.name);
    auto module = parse(c.source);
    ASSERT_TRUE(module);
    auto provider = cast<IntentProviderOpInterface>(function(*module, c.function).getOperation());
    EXPECT_EQ(values(provider.getInputIntents(nullptr)), c.inputs);
    SymbolTableCollection tables;
    EXPECT_EQ(values(provider.getOutputIntents(&tables)), c.outputs);
  }
}

TEST_F(IntentTest, LongCallChainsStopAtTheDepthBound) {
  // Each function passes its argument on to the next; the last one does not
  // use it. Followed to the end, the chain makes every argument a parameter;
  // a function far enough down answers as a declaration (`in`) instead.
  auto chain = [](int length) {
    std::string source;
    for (int i = 0; i + 1 < length; ++i)
      source += "udml.func @f" + std::to_string(i) + "(%a: i32) {\n  udml.call @f" +
                std::to_string(i + 1) + "(%a) : (i32) -> ()\n  udml.return\n}\n";
    source += "udml.func @f" + std::to_string(length - 1) + "(%a: i32) {\n  udml.return\n}\n";
    return source;
  };
  struct Case {
    int length;
    Intent first;
  };
  for (Case c : {Case{10, Intent::Param}, Case{400, Intent::In}}) {
    SCOPED_TRACE(c.length);
    auto module = parse(chain(c.length));
    ASSERT_TRUE(module);
    auto provider = cast<IntentProviderOpInterface>(function(*module, "f0").getOperation());
    EXPECT_EQ(values(provider.getInputIntents(nullptr)), std::vector<Intent>{c.first});
  }
}

TEST_F(IntentTest, ReturnReportsInputForEveryOperand) {
  auto module = parse("udml.func @f(%a: i32, %b: f32) { udml.return %a, %b : i32, f32 }");
  ASSERT_TRUE(module);
  auto provider = cast<IntentProviderOpInterface>(first<ReturnOp>(*module).getOperation());
  EXPECT_EQ(values(provider.getInputIntents(nullptr)),
            (std::vector<Intent>{Intent::In, Intent::In}));
  EXPECT_TRUE(provider.getOutputIntents(nullptr).empty());
}

TEST_F(IntentTest, UnresolvedCalleeReportsAndAnswersDefaults) {
  auto module = parseUnverified(R"(udml.func @f(%a: i32, %b: i32) {
    %0 = udml.call @nothing(%a, %b) : (i32, i32) -> f32
    udml.return
  })");
  ASSERT_TRUE(module);
  auto provider = cast<IntentProviderOpInterface>(first<CallOp>(*module).getOperation());
  DiagnosticCollector diagnostics(context);
  EXPECT_EQ(values(provider.getInputIntents(nullptr)),
            (std::vector<Intent>{Intent::In, Intent::In}));
  EXPECT_EQ(values(provider.getOutputIntents(nullptr)), (std::vector<Intent>{Intent::Out}));
  EXPECT_EQ(diagnostics.messages,
            (std::vector<std::string>{
                "'udml.call' op failed to resolve callee to get input intents",
                "'udml.call' op failed to resolve callee to get output intents"}));
}

/// A provider that reports one input intent and no output intent whatever
/// the operation looks like.
struct MiscountingModel
    : public IntentProviderOpInterface::ExternalModel<MiscountingModel, PlaceholderOp> {
  SmallVector<IntentAttr> getInputIntents(Operation *op, SymbolTableCollection *) const {
    return {IntentAttr::get(op->getContext(), Intent::In)};
  }
  SmallVector<IntentAttr> getOutputIntents(Operation *, SymbolTableCollection *) const {
    return {};
  }
};

struct PassCase {
  const char *name;
  const char *source;
  bool succeeds;
  std::vector<std::string> messages;
};

TEST_F(IntentTest, VerifyIntentProvidersChecksCounts) {
  PlaceholderOp::attachInterface<MiscountingModel>(context);
  const PassCase cases[] = {
      {"consistent providers",
       R"(udml.func @f(%a: i32) -> i32 {
            %0 = udml.call @f(%a) : (i32) -> i32
            udml.placeholder "x.y"(%a) : (i32) -> ()
            udml.return %0 : i32
          })",
       true, {}},
      {"too few input intents",
       R"(udml.func @f(%a: i32) {
            udml.placeholder "x.y"(%a, %a) : (i32, i32) -> ()
            udml.return
          })",
       false, {"'udml.placeholder' op number of input intents (1) doesn't match number of operands (2)"}},
      {"too few output intents",
       R"(udml.func @f(%a: i32) {
            %0 = udml.placeholder "x.y"(%a) : (i32) -> i32
            udml.return
          })",
       false, {"'udml.placeholder' op number of output intents (0) doesn't match number of results (1)"}},
  };
  for (const PassCase &c : cases) {
    SCOPED_TRACE(c.name);
    auto module = parse(c.source);
    ASSERT_TRUE(module);
    PassManager pm(&context);
    pm.addPass(createVerifyIntentProviders());
    DiagnosticCollector diagnostics(context);
    EXPECT_EQ(succeeded(pm.run(*module)), c.succeeds);
    EXPECT_EQ(diagnostics.messages, c.messages);
  }
}

} // namespace
