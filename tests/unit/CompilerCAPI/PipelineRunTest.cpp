// Pass descriptors and pipeline runs: element lookup and nesting, the log
// callback, the environment overrides and the IR printing modes.
#include "CompilerCAPITestSupport.h"

#include "GlobalOptions.h"
#include "PipelineRun.h"

#include "mlir/IR/MLIRContext.h"
#include "mlir/Pass/PassRegistry.h"

using namespace capitest;
using namespace mlir::quibc;

namespace {

const std::string kFoldable = R"(
func.func @main() -> i32 {
  %a = arith.constant 2 : i32
  %b = arith.constant 3 : i32
  %s = arith.addi %a, %b : i32
  return %s : i32
}
func.func private @unused() -> i32 {
  %c = arith.constant 1 : i32
  return %c : i32
}
)";

/// One element of a run.
struct Element {
  std::string name, options, nesting;
};

class PipelineRunTest : public ContextFixture {
protected:
  void SetUp() override {
    ContextFixture::SetUp();
    options_ = table().global_options_create();
    table().global_options_set_log_callback(options_, &LogCollector::append, &log_);
  }
  void TearDown() override {
    table().global_options_destroy(&options_);
    ContextFixture::TearDown();
  }

  bool run(quibc_module_t module, const std::vector<Element> &elements) {
    const quibc_function_table_t &t = table();
    std::vector<quibc_pass_t> passes;
    for (const Element &e : elements)
      passes.push_back(t.pass_create(e.name.data(), e.name.size(),
                                     e.options.empty() ? nullptr : e.options.data(),
                                     e.options.size(),
                                     e.nesting.empty() ? nullptr : e.nesting.data(),
                                     e.nesting.size()));
    bool result = t.run_passes(module, passes.data(), passes.size(), options_);
    for (quibc_pass_t &pass : passes)
      t.pass_destroy(&pass);
    return result;
  }
  mlir::MLIRContext *mlirContext() const {
    return reinterpret_cast<mlir::MLIRContext *>(context_);
  }

  quibc_global_options_t options_ = nullptr;
  LogCollector log_;
};

TEST_F(PipelineRunTest, RunsNamedPassesThenTheCleanup) {
  quibc_module_t module = parse(kFoldable);
  EXPECT_TRUE(run(module, {{"canonicalize", "", ""}}));
  EXPECT_TRUE(log_.messages.empty()) << log_.joined();
  std::string text = printModule(module);
  EXPECT_NE(text.find("arith.constant 5 : i32"), std::string::npos) << text;
  // symbol-dce of the cleanup removed the unused private function.
  EXPECT_EQ(text.find("@unused"), std::string::npos) << text;
}

TEST_F(PipelineRunTest, AnEmptyListStillRunsTheCleanup) {
  quibc_module_t module = parse(kFoldable);
  EXPECT_TRUE(run(module, {}));
  std::string text = printModule(module);
  EXPECT_EQ(text.find("@unused"), std::string::npos);
  EXPECT_NE(text.find("arith.constant 5 : i32"), std::string::npos);
}

TEST_F(PipelineRunTest, ElementErrorsReachTheLog) {
  struct Case {
    Element element;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"no-such-pass", "", ""}, {"Failed to find registered pass or pipeline: no-such-pass"}},
      {{"cse", "x=1", ""},
       {"<Pass-Options-Parser>: no such option x", "Failed to create pass: cse; options: x=1"}},
      {{"run-online-frontend", "x=1", ""},
       {"Failed to create pass: run-online-frontend; options: x=1"}},
      {{"specialize-dynamic-shapes", "shapes=main()", ""},
       {"for the --shapes option: '' is an invalid dimension shape!",
        "Failed to create pass: specialize-dynamic-shapes; options: shapes=main()"}},
      {{"vell-to-zulk", "compilers={name=npu}", ""},
       {"no external rewriter is registered under the name 'npu' named in 'compilers'",
        "Failed to create pass: vell-to-zulk; options: compilers={name=npu}"}},
      {{"quib-memory-optimization", "", ""},
       {"Failed to find registered pass or pipeline: quib-memory-optimization"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.element.name + "{" + c.element.options + "}");
    log_.messages.clear();
    quibc_module_t module = parse(kFoldable);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(run(module, {c.element}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(log_.messages.size(), c.expected.size()) << log_.joined();
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_NE(log_.messages[i].find(c.expected[i]), std::string::npos) << log_.messages[i];
    // The pass manager did not run: nothing was folded.
    EXPECT_NE(printModule(module).find("arith.addi"), std::string::npos);
  }
}

TEST_F(PipelineRunTest, APassThatIsNotBuiltFailsTheRunByName) {
  quibc_module_t module = parse(kFoldable);
  EXPECT_FALSE(run(module, {{"cse", "", ""}, {"type-propagation", "", ""}}));
  EXPECT_EQ(log_.messages,
            std::vector<std::string>{
                "pass 'type-propagation' is not available: it has not been built yet"});
}

const std::string kLocated = R"(
func.func @outer() { return loc("outer-return") }
module @inner {
  func.func @nested() { return loc("inner-return") }
}
)";

std::string printWithLocations(quibc_module_t module, const std::string &path) {
  table().module_write_text_file(module, path.data(), path.size(), true, false);
  return readFile(path).value_or("");
}

TEST_F(PipelineRunTest, NestingAddsTheElementUnderEachOperationName) {
  ScratchDirectory directory;
  std::string path = directory.file("out.mlir");
  const std::pair<std::string, std::pair<bool, bool>> cases[] = {
      // nesting, {outer stripped, inner stripped}
      {",,", {false, false}},
      {"func.func", {true, false}},
      {"builtin.module", {false, true}},
      {"func.func,builtin.module", {true, true}},
  };
  for (const auto &[nesting, stripped] : cases) {
    SCOPED_TRACE(nesting);
    quibc_module_t module = parse(kLocated);
    EXPECT_TRUE(run(module, {{"strip-debuginfo", "", nesting}})) << log_.joined();
    std::string text = printWithLocations(module, path);
    EXPECT_EQ(text.find("outer-return") == std::string::npos, stripped.first) << text;
    EXPECT_EQ(text.find("inner-return") == std::string::npos, stripped.second) << text;
  }
}

TEST_F(PipelineRunTest, TemporaryOverrideAppendsToTheTargetElement) {
  ScopedEnvironment options("TARSEL_COMPILER_TEMPORARY_INTERNAL_PASS_OPTIONS", "x=1");
  const std::pair<Element, std::string> cases[] = {
      {{"vell-to-zulk", "a=2", ""}, "Failed to create pass: vell-to-zulk; options: a=2 x=1"},
      {{"vell-to-zulk", "", ""}, "Failed to create pass: vell-to-zulk; options: x=1"},
  };
  for (const auto &[element, expected] : cases) {
    log_.messages.clear();
    EXPECT_FALSE(run(parse(kFoldable), {element}));
    ASSERT_FALSE(log_.messages.empty());
    EXPECT_EQ(log_.messages.back(), expected);
  }
  // Other elements are left alone.
  log_.messages.clear();
  EXPECT_TRUE(run(parse(kFoldable), {{"cse", "", ""}})) << log_.joined();
}

TEST_F(PipelineRunTest, TheOverrideTargetCanBeRenamed) {
  ScopedEnvironment name("TARSEL_COMPILER_TEMPORARY_INTERNAL_PASS_NAME", "cse");
  ScopedEnvironment options("TARSEL_COMPILER_TEMPORARY_INTERNAL_PASS_OPTIONS", "bogus=1");
  EXPECT_FALSE(run(parse(kFoldable), {{"cse", "", ""}}));
  ASSERT_FALSE(log_.messages.empty());
  EXPECT_EQ(log_.messages.back(), "Failed to create pass: cse; options: bogus=1");
}

TEST_F(PipelineRunTest, DumpBitsPrintIntoTheLog) {
  const quibc_function_table_t &t = table();
  t.global_options_enable_ir_dump(options_, 1);
  EXPECT_TRUE(run(parse(kFoldable), {{"cse", "", "func.func"}}));
  std::string all = log_.joined();
  EXPECT_NE(all.find("IR Dump After CSE (cse)"), std::string::npos) << all;
  EXPECT_EQ(all.find("IR Dump Before"), std::string::npos) << all;
  // The nested pass prints the function it runs on, not the whole module.
  auto cseDump = std::find_if(log_.messages.begin(), log_.messages.end(), [](const auto &m) {
    return m.find("IR Dump After CSE (cse)") != std::string::npos;
  });
  ASSERT_NE(cseDump, log_.messages.end());
  EXPECT_EQ(cseDump->find("module"), std::string::npos) << *cseDump;
  EXPECT_NE(cseDump->find("func.func @main"), std::string::npos) << *cseDump;
  EXPECT_TRUE(mlirContext()->isMultithreadingEnabled());

  log_.messages.clear();
  t.global_options_enable_ir_dump(options_, 0);
  EXPECT_TRUE(run(parse(kFoldable), {}));
  EXPECT_NE(log_.joined().find("IR Dump Before SymbolDCE (symbol-dce)"), std::string::npos);
}

std::vector<std::string> filesUnder(const std::string &root) {
  std::vector<std::string> files;
  std::error_code ec;
  for (llvm::sys::fs::recursive_directory_iterator it(root, ec), end; it != end && !ec;
       it.increment(ec))
    if (it->type() == llvm::sys::fs::file_type::regular_file)
      files.push_back(llvm::sys::path::filename(it->path()).str());
  std::sort(files.begin(), files.end());
  return files;
}

const std::string kWithResource = R"(
func.func @main() -> tensor<2xi32> {
  %0 = arith.constant dense_resource<weights> : tensor<2xi32>
  return %0 : tensor<2xi32>
}
{-#
  dialect_resources: { builtin: { weights: "0x040000000100000002000000" } }
#-}
)";

TEST_F(PipelineRunTest, DebugModePrintsSelectedPassesIntoTheOutputTree) {
  ScratchDirectory directory;
  std::string tree = directory.file("ir");
  ScopedEnvironment output("TARSEL_COMPILER_DEBUG_OUTPUT", tree.c_str());
  ScopedEnvironment mode("TARSEL_COMPILER_DEBUG_MODE",
                         "print-ir-after=cse,canonicalize elide-resources=0");
  EXPECT_TRUE(run(parse(kWithResource), {}));
  std::vector<std::string> files = filesUnder(tree);
  EXPECT_EQ(files, (std::vector<std::string>{"0_canonicalize.mlir", "1_cse.mlir"}));
  std::optional<std::string> dump =
      readFile(tree + "/builtin_module_no-symbol-name/1_cse.mlir");
  ASSERT_TRUE(dump);
  EXPECT_NE(dump->find("func.func @main"), std::string::npos) << *dump;
  EXPECT_EQ(dump->find("0x0400000001"), std::string::npos) << *dump;
  EXPECT_TRUE(mlirContext()->isMultithreadingEnabled());
}

TEST_F(PipelineRunTest, AListOfUnknownPassesPrintsNothing) {
  ScratchDirectory directory;
  std::string tree = directory.file("ir");
  ScopedEnvironment output("TARSEL_COMPILER_DEBUG_OUTPUT", tree.c_str());
  ScopedEnvironment mode("TARSEL_COMPILER_DEBUG_MODE", "print-ir-before=no-such-pass");
  EXPECT_TRUE(run(parse(kFoldable), {{"cse", "", ""}}));
  EXPECT_TRUE(filesUnder(tree).empty());
}

TEST_F(PipelineRunTest, DebugModeWithoutOutputPrintsToStandardOutput) {
  ScopedEnvironment mode("TARSEL_COMPILER_DEBUG_MODE", "print-ir-before-all");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(run(parse(kFoldable), {}));
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("IR Dump Before Canonicalizer (canonicalize)"), std::string::npos);
  EXPECT_NE(printed.find("IR Dump Before SymbolDCE (symbol-dce)"), std::string::npos);
  EXPECT_EQ(printed.find("IR Dump After"), std::string::npos);
}

TEST_F(PipelineRunTest, DebugModeCanPrintLocations) {
  ScopedEnvironment mode("TARSEL_COMPILER_DEBUG_MODE", "print-ir-after=cse enable-locations");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(run(parse(kLocated), {}));
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("IR Dump After CSE (cse)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("loc(\"outer-return\")"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("IR Dump After Canonicalizer"), std::string::npos);
}

TEST(DebugModeTest, ParsesTheSettings) {
  quibc_function_table_t t{};
  quibc_initialize(&t);
  DebugModeSettings plain = parseDebugMode("nothing here");
  EXPECT_FALSE(plain.printsAnything());
  EXPECT_EQ(plain.elideResourcesAbove, 10);
  EXPECT_FALSE(plain.printLocations);

  DebugModeSettings lists =
      parseDebugMode("enable-locations print-ir-after= cse , canonicalize,bogus\telide-resources=3");
  EXPECT_TRUE(lists.printLocations);
  EXPECT_EQ(lists.elideResourcesAbove, 3);
  ASSERT_TRUE(lists.after);
  EXPECT_FALSE(lists.before);
  // The list ends at the first space: here it is empty.
  EXPECT_TRUE(lists.after->arguments.empty());

  DebugModeSettings spaced =
      parseDebugMode("print-ir-after=cse,canonicalize,bogus\telide-resources=3");
  ASSERT_TRUE(spaced.after);
  EXPECT_EQ(spaced.after->arguments, (std::set<std::string, std::less<>>{"canonicalize", "cse"}));
  EXPECT_TRUE(spaced.after->selects("cse"));
  EXPECT_FALSE(spaced.after->selects("bogus"));
  EXPECT_EQ(spaced.elideResourcesAbove, 3);

  DebugModeSettings all = parseDebugMode("print-ir-before=cse print-ir-before-all elide-resources=x");
  ASSERT_TRUE(all.before);
  EXPECT_TRUE(all.before->all);
  EXPECT_TRUE(all.before->selects("symbol-dce"));
  EXPECT_EQ(all.elideResourcesAbove, 10);
}

// A pipeline used only by this test: records the asset directory of the
// global options its builder finds.
std::string seenAssetDirectory = "<not built>";

void registerRecordingPipeline() {
  static bool once = [] {
    mlir::registerPassPipeline(
        "test-record-global-options", "test only",
        [](mlir::OpPassManager &pm, llvm::StringRef,
           llvm::function_ref<mlir::LogicalResult(const llvm::Twine &)>) {
          seenAssetDirectory = lookupGlobalOptions(pm).assetDirectory;
          return mlir::success();
        },
        [](llvm::function_ref<void(const mlir::detail::PassOptions &)>) {});
    return true;
  }();
  (void)once;
}

TEST_F(PipelineRunTest, BuildersFindTheOptionsOfTheirRun) {
  registerRecordingPipeline();
  table().global_options_set_asset_directory(options_, "/assets", 7);
  EXPECT_TRUE(run(parse(kFoldable), {{"test-record-global-options", "", ""}}));
  EXPECT_EQ(seenAssetDirectory, "/assets");
  // Nested pass managers get the default record.
  EXPECT_TRUE(run(parse(kFoldable), {{"test-record-global-options", "", "func.func"}}));
  EXPECT_EQ(seenAssetDirectory, "");
}

TEST_F(PipelineRunTest, RegisteredRewritersSatisfyThePipelines) {
  const quibc_function_table_t &t = table();
  quibc_external_rewriter_t rewriter = t.external_rewriter_create();
  t.global_options_add_external_rewriter(options_, "npu", 3, rewriter);
  t.external_rewriter_destroy(&rewriter);
  const std::pair<Element, std::string> cases[] = {
      {{"run-default-segmenter", "name=npu", ""},
       "pass 'normalize-composite-op-attrs' is not available: it has not been built yet"},
      {{"vell-to-zulk", "compilers={name=npu args=},{name=npu}", ""},
       "pass 'compile-for-delegates' is not available: it has not been built yet"},
  };
  for (const auto &[element, expected] : cases) {
    log_.messages.clear();
    EXPECT_FALSE(run(parse(kFoldable), {element}));
    EXPECT_EQ(log_.messages, std::vector<std::string>{expected});
  }
}

} // namespace
