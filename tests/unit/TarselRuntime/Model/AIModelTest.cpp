#include "TarselRuntime/Model/AIModel.h"
#include "tests/unit/TarselRuntime/CapturedLog.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/Log.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/support/BuiltFile.h"
#include "tests/unit/TarselRuntime/InferenceTestModel.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tools/make-example-program/ExampleProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;
using TarselTestSupport::TemporaryDirectory;

namespace {

using Names = std::vector<std::string>;

using TarselRuntimeTests::CapturedLog;

TEST(AIModel, LoadsFromAProgramFileOrItsPackageDirectory) {
  TemporaryDirectory directory;
  InferenceTestProgram program;
  const std::string file = directory.write("model.zulk", program.build());
  for (const std::string &path : {file, directory.path()}) {
    const AIModel model(path);
    EXPECT_EQ(model.functionNames(), (Names{"f", "g", "h", "e", "k"})) << path;
    EXPECT_EQ(model.program().zulkURL(), std::optional<std::string>(file)) << path;
  }
  EXPECT_THROW(AIModel(directory.pathOf("missing.zulk")), std::exception);
}

TEST(AIModel, DescriptorsHideLeadingArgumentsAndSplitStatesFromOutputs) {
  const AIModel model = inferenceTestModel();
  const std::optional<InferenceFunctionDescriptor> f = model.functionDescriptor("f");
  const std::optional<InferenceFunctionDescriptor> h = model.functionDescriptor("h");
  ASSERT_TRUE(f && h);
  EXPECT_EQ(f->inputNames(), Names{"x"});
  EXPECT_EQ(f->stateNames(), Names{"s"});
  EXPECT_EQ(f->outputNames(), (Names{"y", "r"}));
  EXPECT_EQ(h->inputNames(), Names{"x"});
  EXPECT_EQ(h->outputNames(), Names{"y"});
  EXPECT_FALSE(model.functionDescriptor("nope"));

  InferenceTestKernels kernels;
  const InferenceFunction loaded = model.loadFunction("h", kernels.resolver()).value();
  EXPECT_EQ(loaded.descriptor().inputNames(), h->inputNames());
  EXPECT_EQ(loaded.descriptor().fullOutputTypes(), h->fullOutputTypes());
}

TEST(AIModel, LoadingLogsTheNameOnceAndAnUnknownNameGivesNothing) {
  const AIModel model = inferenceTestModel();
  InferenceTestKernels kernels;
  CapturedLog log;
  EXPECT_FALSE(model.loadFunction("nope", kernels.resolver()));
  EXPECT_FALSE(model.loadFunctionState("nope"));
  EXPECT_FALSE(model.functionDescriptor("nope"));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(model.loadFunction("g", kernels.resolver()));
  EXPECT_EQ(log.lines(), Names{Log::formatLine("Loading function 'g'", Log::Severity::defaultLevel)});
}

TEST(AIModel, ResolutionFailuresSurfaceAtLoad) {
  const AIModel model = inferenceTestModel();
  // Without a resolver the test kernels are found nowhere.
  try {
    (void)model.loadFunction("g");
    ADD_FAILURE() << "loading resolved an unknown kernel";
  } catch (const KernelError &error) {
    EXPECT_STREQ(error.what(),
                 "Kernel test.double invoked with invalid parameters. Unresolved symbol: test.double (inferValue)");
  }
  // A resolver's own error reaches the caller unchanged.
  const AIModel::Resolver refusing = [](const KernelResolutionContext &) -> std::optional<KernelBinding> {
    throw TarselError::unsupported("resolver refused");
  };
  try {
    (void)model.loadFunction("g", refusing);
    ADD_FAILURE() << "the resolver's error was lost";
  } catch (const TarselError &error) {
    EXPECT_STREQ(error.what(), "resolver refused");
  }
}

TEST(AIModel, AnOwnedResolverAndAStateLoadAlsoResolveTheKernels) {
  const AIModel model = inferenceTestModel();
  InferenceTestKernels kernels;
  const AIModel::OwnedResolver owned = [&](const OwnedKernelResolutionContext &context) -> std::optional<KernelBinding> {
    std::optional<Callable> callable = kernels.kernel(context.descriptor().name());
    return callable ? std::optional<KernelBinding>(KernelBinding(std::move(*callable))) : std::nullopt;
  };
  const InferenceFunction g = model.loadFunction("g", owned).value();
  const std::map<std::string, NDArray> inputs = {{"x", floatArray({1, 3}, {1, 2, 3})}};
  EXPECT_EQ(floatsIn(g.run(inputs).outputs.at("y")->view()), (std::vector<float>{2, 4, 6}));

  const std::optional<InferenceFunctionState> state = model.loadFunctionState("h", kernels.resolver());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->descriptor().name(), "h");
  EXPECT_TRUE(state->executableState()->context());
  EXPECT_TRUE(state->currentOperandTypes().empty());
}

TEST(AIModel, AFunctionOutlivesItsModelAndCopiesShareTheHiddenStorage) {
  InferenceTestKernels kernels;
  std::optional<InferenceFunction> g;
  {
    const AIModel model = inferenceTestModel();
    const AIModel copy = model;
    model.withHiddenStorage([](std::shared_ptr<void> &slot) { slot = std::make_shared<int>(7); });
    EXPECT_EQ(*std::static_pointer_cast<int>(copy.withHiddenStorage([](std::shared_ptr<void> &slot) { return slot; })),
              7);
    g = model.loadFunction("g", kernels.resolver());
  }
  const std::map<std::string, NDArray> inputs = {{"x", floatArray({1, 3}, {1, 2, 3})}};
  EXPECT_EQ(floatsIn(g->run(inputs).outputs.at("y")->view()), (std::vector<float>{2, 4, 6}));
}

TEST(AIModel, LoadingLogsNothingAtErrorSeverity) {
  InferenceTestKernels kernels;
  // An owned resolver that declines: the runtime's own kernels take over,
  // but every kernel symbol is first described in owned form.
  const AIModel::OwnedResolver declining = [](const OwnedKernelResolutionContext &) {
    return std::optional<KernelBinding>();
  };
  const AIModel::OwnedResolver testKernels = [&](const OwnedKernelResolutionContext &context) {
    std::optional<Callable> callable = kernels.kernel(context.descriptor().name());
    return callable ? std::optional<KernelBinding>(KernelBinding(std::move(*callable))) : std::nullopt;
  };
  const AIModel example(programFromBuiltFile(TarselExamples::buildExampleProgram()));
  const AIModel inference = inferenceTestModel();
  struct Case {
    const char *what;
    std::function<bool()> load;
    // Operand types logged at debug severity while loading.
    std::vector<std::string> debugTypes;
  };
  const Case cases[] = {
      {"the example program", [&] { return example.loadFunction("main").has_value(); }, {}},
      {"the example program through an owned resolver",
       [&] { return example.loadFunction("main", declining).has_value(); }, {}},
      {"the example program's state", [&] { return example.loadFunctionState("main").has_value(); }, {}},
      // h's phases call kernels whose operands are types (meta) and whose
      // results are kernel state (context).
      {"meta and context operands through an owned resolver",
       [&] { return inference.loadFunction("h", testKernels).has_value(); },
       {"meta<ndArray<float32, [-1, 3]>>"}},
  };
  for (const Case &c : cases) {
    CapturedLog log;
    EXPECT_TRUE(c.load()) << c.what;
    EXPECT_EQ(log.linesAt(Log::Severity::error), Names{}) << c.what;
    EXPECT_EQ(log.linesAt(Log::Severity::warning), Names{}) << c.what;
    for (const std::string &type : c.debugTypes) {
      const std::string line =
          Log::formatLine("Cannot convert operand of type " + type + " to ValueDescriptor", Log::Severity::debug);
      const Names debug = log.linesAt(Log::Severity::debug);
      EXPECT_NE(std::find(debug.begin(), debug.end(), line), debug.end()) << c.what << ": " << line;
    }
  }
}

TEST(AIModel, KernelSymbolsNamedLikeAFunctionAreNoFunction) {
  // main (x: [2, 3]) -> (y: [2, 3] out), y := x through the built-in cast,
  // followed by kernel symbols named "main" and "helper".
  using namespace TarselTestSupport;
  ProgramFileBuilder b;
  const uint32_t floats = b.addNDArrayType({.elementType = b.addScalarType(ScalarType::float32), .shape = {2, 3}});
  const uint32_t cast = b.addSymbol({.kind = SymbolKind::kernel,
                                     .name = "_MVtarsel.cast",
                                     .inputTypes = {floats},
                                     .resultTypes = {floats},
                                     .outputIntents = {OutputIntent::return_}});
  auto names = [&](const char *name) { return b.addCompositeAttr({b.addStringAttr(name)}); };
  const uint32_t main = b.addSymbol({.name = "main",
                                     .inputTypes = {floats},
                                     .resultTypes = {floats},
                                     .outputIntents = {OutputIntent::out},
                                     .attributes = b.addDictionaryAttr({{"inputs", names("x")}, {"outputs", names("y")}})});
  b.addFunction({.symbol = main, .regions = {{.operations = {OperationSpec::call(cast, {0}, {1})}}}});
  for (const char *name : {"main", "helper"})
    b.addSymbol({.kind = SymbolKind::kernel, .name = name, .inputTypes = {floats}, .outputIntents = {}});
  const AIModel model(programFromBuiltFile(b.build()));

  const std::optional<InferenceFunctionDescriptor> descriptor = model.functionDescriptor("main");
  ASSERT_TRUE(descriptor);
  EXPECT_EQ(descriptor->inputNames(), Names{"x"});
  EXPECT_EQ(descriptor->outputNames(), Names{"y"});
  const std::optional<InferenceFunction> function = model.loadFunction("main");
  ASSERT_TRUE(function);
  const std::map<std::string, NDArray> inputs = {{"x", floatArray({2, 3}, {1, 2, 3, 4, 5, 6})}};
  EXPECT_EQ(floatsIn(function->run(inputs).outputs.at("y")->view()), (std::vector<float>{1, 2, 3, 4, 5, 6}));

  // A name that only a kernel symbol has is no function: nothing, no error.
  EXPECT_FALSE(model.functionDescriptor("helper"));
  EXPECT_FALSE(model.loadFunction("helper"));
  EXPECT_FALSE(model.loadFunctionState("helper"));
}

TEST(AIModel, ForwardsWeightsDelegateResourcesAndDebugInfos) {
  TemporaryDirectory directory;
  InferenceTestProgram program;
  directory.write("main.zulk", program.build());
  std::filesystem::create_directory(directory.pathOf("main-delegates"));
  std::ofstream(directory.pathOf("main-delegates/npu")) << "blob";
  const AIModel model(directory.path());

  const NDArray weights = model.loadWeights(NDArrayDescriptor(ScalarType::float32, {3}), 0, 4);
  EXPECT_EQ(floatsIn(inferenceView(weights)), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_THROW((void)model.loadWeights(NDArrayDescriptor(ScalarType::float32, {3}), 1, 0), TarselError);
  EXPECT_EQ(model.delegateResources("npu"), std::optional<std::string>(directory.pathOf("main-delegates/npu")));
  EXPECT_FALSE(model.delegateResources("../main.zulk"));
  EXPECT_TRUE(model.debugInfos().empty());
}

} // namespace

namespace {

/// main (x: float32 [2]) -> (y: float32 `outputShape` out) through the
/// built-in cast, with `registers` registers.
TarselTestSupport::BuiltFile castModel(std::vector<int64_t> outputShape, uint32_t registers) {
  using namespace TarselTestSupport;
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(ScalarType::float32);
  const uint32_t x = b.addNDArrayType({.elementType = f32, .shape = {2}});
  const uint32_t y = b.addNDArrayType({.elementType = f32, .shape = std::move(outputShape)});
  const uint32_t cast = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.cast", .inputTypes = {x},
                                     .resultTypes = {y}, .outputIntents = {OutputIntent::return_}});
  auto names = [&](const char *name) { return b.addCompositeAttr({b.addStringAttr(name)}); };
  const uint32_t main = b.addSymbol({.name = "main", .inputTypes = {x}, .resultTypes = {y},
                                     .outputIntents = {OutputIntent::out},
                                     .attributes = b.addDictionaryAttr({{"inputs", names("x")}, {"outputs", names("y")}})});
  b.addFunction({.symbol = main, .registerCounts = std::vector<uint32_t>{registers},
                 .regions = {{.operations = {OperationSpec::call(cast, {0}, {1})}}}});
  return b.build();
}

TEST(AIModel, AbsurdSizesInTheFileAreRefusedAsCorrupted) {
  TemporaryDirectory directory;
  const std::string registers =
      directory.write("registers.zulk", castModel({2}, uint32_t{1} << 31));
  try {
    AIModel model(registers);
    ADD_FAILURE() << "a function of 2^31 registers was loaded";
  } catch (const ProgramFileError &error) {
    EXPECT_EQ(error.kind(), ProgramFileError::Kind::malformed);
    EXPECT_STREQ(error.what(), "Corrupted program file: function main declares 2147483648 registers; at "
                               "most 16777216 are supported.");
  }

  const AIModel model(directory.write("shape.zulk", castModel({int64_t{1} << 40, int64_t{1} << 20}, 2)));
  for (const auto &load : std::vector<std::function<void()>>{
           [&] { (void)model.functionDescriptor("main"); }, [&] { (void)model.loadFunction("main"); }}) {
    try {
      load();
      ADD_FAILURE() << "an output of 2^60 float32 elements was accepted";
    } catch (const ProgramFileError &error) {
      EXPECT_EQ(error.kind(), ProgramFileError::Kind::malformed);
      EXPECT_NE(std::string(error.what()).find("Malformed NDArray type"), std::string::npos) << error.what();
    }
  }

  // The same model with sizes in range loads and runs.
  const AIModel sound(directory.write("sound.zulk", castModel({2}, 2)));
  const std::map<std::string, NDArray> inputs = {{"x", floatArray({2}, {1, 2})}};
  EXPECT_EQ(floatsIn(sound.loadFunction("main")->run(inputs).outputs.at("y")->view()), (std::vector<float>{1, 2}));
}

} // namespace
