// The frontend extension registry.
#include "FrontendExtension.h"

#include "CompilerCAPITestSupport.h"
#include "CompilerContext.h"
#include "PipelineOptions.h"

#include "mlir/Dialect/Math/IR/Math.h"
#include "mlir/Parser/Parser.h"
#include "mlir/Pass/PassRegistry.h"
#include "mlir/Transforms/Passes.h"

#include <gtest/gtest.h>

using namespace mlir::quibc;

namespace {

class NamedExtension : public FrontendExtension {
public:
  NamedExtension(std::string name, std::string description, bool *destroyed = nullptr)
      : name_(std::move(name)), description_(std::move(description)), destroyed_(destroyed) {}
  ~NamedExtension() override {
    if (destroyed_)
      *destroyed_ = true;
  }
  void registerDialects(mlir::DialectRegistry &) const override {}
  llvm::StringRef getName() const override { return name_; }
  bool matches(mlir::ModuleOp) const override { return false; }
  void buildPipeline(mlir::OpPassManager &, const FrontendOptions &) const override {}
  llvm::StringRef getDescription() const override { return description_; }

private:
  std::string name_, description_;
  bool *destroyed_;
};

std::vector<std::string> names() {
  std::vector<std::string> result;
  for (const FrontendExtension *extension : getFrontendExtensions())
    result.push_back(extension->getName().str());
  return result;
}

// The registry is process-wide and never shrinks, so this test owns every
// name it registers ("Test*") and checks positions relative to them.
TEST(FrontendExtensionTest, RegistrationLookupAndReplacement) {
  EXPECT_EQ(lookupFrontendExtension("TestA"), nullptr);
  EXPECT_FALSE(hasFrontendExtension("TestNeverRegistered"));

  bool firstDestroyed = false;
  registerFrontendExtension(std::make_unique<NamedExtension>("TestA", "first", &firstDestroyed));
  registerFrontendExtension(std::make_unique<NamedExtension>("TestB", "b"));
  registerFrontendExtension(std::make_unique<NamedExtension>("TestA", "second"));
  EXPECT_TRUE(firstDestroyed);

  std::vector<std::string> all = names();
  auto a = std::find(all.begin(), all.end(), "TestA");
  auto b = std::find(all.begin(), all.end(), "TestB");
  ASSERT_NE(a, all.end());
  ASSERT_NE(b, all.end());
  EXPECT_EQ(b - a, 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "TestA"), 1);
  ASSERT_TRUE(hasFrontendExtension("TestA"));
  EXPECT_EQ(lookupFrontendExtension("TestA")->getDescription(), "second");
  EXPECT_EQ(lookupFrontendExtension("testa"), nullptr);
}

TEST(FrontendExtensionTest, GrowsBeyondItsInlineRoom) {
  for (int i = 0; i < 8; ++i)
    registerFrontendExtension(
        std::make_unique<NamedExtension>("TestMany" + std::to_string(i), "many"));
  std::vector<std::string> all = names();
  auto first = std::find(all.begin(), all.end(), "TestMany0");
  ASSERT_NE(first, all.end());
  ASSERT_GE(all.end() - first, 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(first[i], "TestMany" + std::to_string(i));
}

/// An extension for the upstream `math` dialect: it registers the dialect
/// and adds `strip-debuginfo` as its frontend pass.
class MathFrontend : public FrontendExtension {
public:
  void registerDialects(mlir::DialectRegistry &registry) const override {
    registry.insert<mlir::math::MathDialect>();
  }
  llvm::StringRef getName() const override { return "TestMath"; }
  bool matches(mlir::ModuleOp) const override { return false; }
  void buildPipeline(mlir::OpPassManager &pm, const FrontendOptions &options) const override {
    seenSourceDialect = options.sourceDialect;
    pm.addPass(mlir::createStripDebugInfoPass());
  }
  llvm::StringRef getDescription() const override { return "math frontend"; }
  static inline std::string seenSourceDialect;
};

TEST(FrontendExtensionTest, ExtensionsContributeDialectsAndFrontendPasses) {
  (void)capitest::table();
  registerFrontendExtension(std::make_unique<MathFrontend>());

  // Contexts created afterwards know the extension's dialect.
  quibc_context_t context = capitest::table().context_create();
  const std::string text = "func.func @f(%x: f32) -> f32 { %y = math.sqrt %x : f32 return %y : f32 }";
  quibc_module_t module = capitest::table().module_parse_text(context, text.data(), text.size());
  EXPECT_NE(module, nullptr);
  capitest::table().module_destroy(&module);
  capitest::table().context_destroy(&context);

  // legalize-to-vell adds the extension's passes first.
  mlir::MLIRContext mlirContext;
  mlir::OpPassManager pm("builtin.module");
  const mlir::PassPipelineInfo *legalize = mlir::PassPipelineInfo::lookup("legalize-to-vell");
  ASSERT_NE(legalize, nullptr);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(mlir::succeeded(legalize->addToPipeline(
      pm, "source-dialect=TestMath", [](const llvm::Twine &) { return mlir::failure(); })));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(MathFrontend::seenSourceDialect, "TestMath");
  std::string pipeline;
  llvm::raw_string_ostream os(pipeline);
  pm.printAsTextualPipeline(os);
  EXPECT_EQ(pipeline.rfind("builtin.module(strip-debuginfo,canonicalize", 0), 0u) << pipeline;
}

TEST(FrontendExtensionTest, AMissingExtensionIsReportedAndTheRestBuilt) {
  (void)capitest::table();
  mlir::OpPassManager pm("builtin.module");
  const mlir::PassPipelineInfo *legalize = mlir::PassPipelineInfo::lookup("legalize-to-vell");
  ASSERT_NE(legalize, nullptr);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(mlir::succeeded(legalize->addToPipeline(
      pm, "source-dialect=torchimport", [](const llvm::Twine &) { return mlir::failure(); })));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "No frontend extension found for dialect 'torchimport'\n");
  std::string pipeline;
  llvm::raw_string_ostream os(pipeline);
  pm.printAsTextualPipeline(os);
  EXPECT_EQ(pipeline.rfind("builtin.module(canonicalize", 0), 0u) << pipeline;
  EXPECT_NE(pipeline.find("resolve-output-maps{source-level=torch})"), std::string::npos)
      << pipeline;
}

} // namespace

namespace {

TEST(FrontendExtensionTest, TheTorchImportExtensionIsBuiltIn) {
  (void)capitest::table();
  const FrontendExtension *torch = lookupFrontendExtension("TorchImport");
  ASSERT_NE(torch, nullptr);
  EXPECT_EQ(torch->getName(), "TorchImport");
  EXPECT_EQ(torch->getDescription(), "PyTorch frontend extension (TorchImport dialect)");
  EXPECT_EQ(lookupFrontendExtension("torchimport"), nullptr);

  // Contexts of the compiler know the dialect; `matches` looks for any of
  // its ops, nested ones included.
  mlir::DialectRegistry registry;
  buildCompilerDialectRegistry(registry);
  mlir::MLIRContext context(registry);
  struct Case {
    const char *text;
    bool matches;
  };
  const Case cases[] = {
      {"func.func @f() { return }", false},
      {"func.func @f(%x: f32) { \"TorchImport.wrap\"() ({ TorchImport._yield %x : (f32) -> () }) "
       ": () -> () \n return }",
       true},
      {"func.func @f(%x: f32) { %y = \"TorchImport.ceil\"(%x) : (f32) -> f32 \n return }", true},
  };
  for (const Case &c : cases) {
    auto module = mlir::parseSourceString<mlir::ModuleOp>(c.text, &context);
    ASSERT_TRUE(module) << c.text;
    EXPECT_EQ(torch->matches(*module), c.matches) << c.text;
  }
}

} // namespace
