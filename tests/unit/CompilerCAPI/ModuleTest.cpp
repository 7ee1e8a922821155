// Contexts and modules: parsing, copying, combining, printing and writing.
#include "CompilerCAPITestSupport.h"

#include "CompilerServices.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "llvm/Support/CommandLine.h"

using namespace capitest;
using namespace mlir::quibc;

namespace {

const std::string kTwoFunctions = R"(
func.func @first() { return }
func.func @second() { return }
)";

class ModuleTest : public ContextFixture {};

std::string printed(quibc_module_t module) { return printModule(module); }

TEST_F(ModuleTest, TheContextKnowsTheCompilerDialects) {
  const std::string text = R"(
func.func @f(%c: i1, %t: tensor<2xf32>) -> tensor<2xf32> {
  cf.cond_br %c, ^a, ^b
^a:
  %0 = scf.execute_region -> tensor<2xf32> { scf.yield %t : tensor<2xf32> }
  %1 = tensor.empty() : tensor<2xf32>
  return %0 : tensor<2xf32>
^b:
  return %t : tensor<2xf32>
}
llvm.func @g() { llvm.return }
pdl.pattern : benefit(1) { %r = pdl.operation "x.y" pdl.rewrite %r { pdl.erase %r } }
)";
  EXPECT_NE(parse(text), nullptr);
  EXPECT_NE(llvm::cl::getRegisteredOptions().count("disable-constant-folding"), 0u);
}

TEST_F(ModuleTest, TopLevelOperationsAreWrappedInOrder) {
  quibc_module_t module = parse(kTwoFunctions);
  ASSERT_NE(module, nullptr);
  std::string text = printed(module);
  size_t first = text.find("@first"), second = text.find("@second");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
}

TEST_F(ModuleTest, ASingleModuleIsReturnedItself) {
  quibc_module_t module = parse("module @named attributes {test.mark = 1 : i32} {}");
  ASSERT_NE(module, nullptr);
  std::string text = printed(module);
  EXPECT_NE(text.find("module @named attributes {test.mark = 1 : i32}"), std::string::npos)
      << text;
}

TEST_F(ModuleTest, TextThatDoesNotParseGivesNull) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(parse("func.func @broken( {"), nullptr);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("error:"), std::string::npos) << errors;
  // Verification after parsing is on.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(parse("func.func @f() -> i32 { %0 = arith.constant 1 : i64 return %0 : i64 }"),
            nullptr);
  ::testing::internal::GetCapturedStderr();
}

TEST_F(ModuleTest, BytecodeBlobRoundTripAndRelease) {
  const quibc_function_table_t &t = table();
  quibc_module_t module = parse(kTwoFunctions);
  quibc_bytecode_blob_t blob = t.module_write_bytecode_blob(module, nullptr);
  ASSERT_NE(blob, nullptr);
  const void *data = nullptr;
  size_t size = 0;
  t.bytecode_blob_get_buffer(blob, &data, &size);
  ASSERT_GE(size, 4u);
  EXPECT_EQ(std::string(static_cast<const char *>(data), 4), "ML\xefR");

  quibc_module_t parsed = keep(t.module_parse_bytecode(context_, &blob, /*unversioned=*/true));
  EXPECT_EQ(blob, nullptr);
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(printed(parsed), printed(module));
}

struct ReleaseFlag {
  int calls = 0;
  static void release(void *context) { ++static_cast<ReleaseFlag *>(context)->calls; }
};

TEST_F(ModuleTest, ParseBytecodeAcceptsTextAndReleasesTheBlobOnce) {
  const quibc_function_table_t &t = table();
  ReleaseFlag flag;
  quibc_bytecode_blob_t blob = t.bytecode_blob_create();
  t.bytecode_blob_set_buffer(blob, kTwoFunctions.data(), kTwoFunctions.size());
  t.bytecode_blob_set_deleter(blob, &flag, &ReleaseFlag::release);
  quibc_module_t module = keep(t.module_parse_bytecode(context_, &blob, true));
  EXPECT_EQ(blob, nullptr);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(printed(module).find("@second"), std::string::npos);
  EXPECT_EQ(flag.calls, 1);

  // A failed parse consumes the blob too.
  static const char garbage[] = "not mlir {";
  blob = t.bytecode_blob_create();
  t.bytecode_blob_set_buffer(blob, garbage, sizeof garbage - 1);
  t.bytecode_blob_set_deleter(blob, &flag, &ReleaseFlag::release);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(t.module_parse_bytecode(context_, &blob, true), nullptr);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(blob, nullptr);
  EXPECT_EQ(flag.calls, 2);
}

TEST_F(ModuleTest, VersionedReadFailsCleanlyWithoutAReader) {
  const quibc_function_table_t &t = table();
  quibc_bytecode_blob_t blob = t.bytecode_blob_create();
  t.bytecode_blob_set_buffer(blob, kTwoFunctions.data(), kTwoFunctions.size());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(t.module_parse_bytecode(context_, &blob, /*unversioned=*/false), nullptr);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("failed to read versioned module: the versioned IR reader has not "
                        "been built yet"),
            std::string::npos)
      << errors;
  EXPECT_EQ(blob, nullptr);
}

TEST_F(ModuleTest, CloneIsIndependent) {
  const quibc_function_table_t &t = table();
  quibc_module_t module = parse(kTwoFunctions);
  quibc_module_t copy = t.module_clone(module);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(printed(copy), printed(module));
  t.module_destroy(&module);
  EXPECT_EQ(module, nullptr);
  modules_.front() = nullptr;
  EXPECT_NE(printed(copy).find("@second"), std::string::npos);
  t.module_destroy(&copy);
}

TEST_F(ModuleTest, CombineKeepsOrderAndLeavesInputsIntact) {
  const quibc_function_table_t &t = table();
  quibc_module_t inputs[] = {parse("func.func @a() { return }"),
                             parse("func.func @b() { return }\nfunc.func @c() { return }")};
  std::string before = printed(inputs[1]);
  quibc_module_t combined = keep(t.module_combine(inputs, 2));
  ASSERT_NE(combined, nullptr);
  std::string text = printed(combined);
  size_t a = text.find("@a"), b = text.find("@b"), c = text.find("@c");
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(printed(inputs[1]), before);
}

TEST_F(ModuleTest, CombineRefusesAnEmptyElement) {
  const quibc_function_table_t &t = table();
  quibc_module_t inputs[] = {parse("func.func @a() { return }"), nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(t.module_combine(inputs, 2), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot unwrap empty `quibc_module_t`\n");
}

const std::string kWithLocationAndResource = R"(
func.func @f() -> tensor<2xi32> {
  %0 = arith.constant dense_resource<blob1> : tensor<2xi32> loc("here.py":3:4)
  return %0 : tensor<2xi32>
}
{-#
  dialect_resources: {
    builtin: {
      blob1: "0x040000000100000002000000"
    }
  }
#-}
)";

TEST_F(ModuleTest, WriteTextFileWithLocationsAndElision) {
  const quibc_function_table_t &t = table();
  ScratchDirectory directory;
  quibc_module_t module = parse(kWithLocationAndResource);
  ASSERT_NE(module, nullptr);
  std::string plain = directory.file("plain.mlir"), detailed = directory.file("detailed.mlir");
  EXPECT_TRUE(t.module_write_text_file(module, plain.data(), plain.size(), false, false));
  EXPECT_TRUE(t.module_write_text_file(module, detailed.data(), detailed.size(), true, true));
  std::optional<std::string> plainText = readFile(plain), detailedText = readFile(detailed);
  ASSERT_TRUE(plainText && detailedText);
  EXPECT_EQ(plainText->find("here.py"), std::string::npos);
  EXPECT_NE(plainText->find("0x040000000100000002000000"), std::string::npos);
  EXPECT_NE(detailedText->find("loc(\"here.py\":3:4)"), std::string::npos) << *detailedText;
  EXPECT_EQ(detailedText->find("0x040000000100000002000000"), std::string::npos);
  EXPECT_NE(detailedText->find("dense_resource<blob1>"), std::string::npos) << *detailedText;
}

TEST_F(ModuleTest, WriteBytecodeFileAndModuleWriteFormats) {
  const quibc_function_table_t &t = table();
  ScratchDirectory directory;
  quibc_module_t module = parse(kTwoFunctions);
  std::string bytecode = directory.file("m.mlirbc"), text = directory.file("m.mlir");
  EXPECT_TRUE(t.module_write(module, 0, -1, bytecode.data(), bytecode.size()));
  EXPECT_TRUE(t.module_write(module, 1, 0, text.data(), text.size()));
  std::optional<std::string> bytes = readFile(bytecode);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 4), "ML\xefR");
  EXPECT_NE(bytes->find("MLIR22.0.0git"), std::string::npos);
  std::optional<std::string> written = readFile(text);
  ASSERT_TRUE(written);
  EXPECT_NE(written->find("func.func @second"), std::string::npos);

  quibc_bytecode_blob_t blob = t.bytecode_blob_create();
  t.bytecode_blob_set_buffer(blob, bytes->data(), bytes->size());
  quibc_module_t reread = keep(t.module_parse_bytecode(context_, &blob, true));
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(printed(reread), printed(module));
}

TEST_F(ModuleTest, FailedWritesReportFailure) {
  const quibc_function_table_t &t = table();
  quibc_module_t module = parse(kTwoFunctions);
  const std::string targets[] = {"/dev/full", "/nonexistent-directory/m.mlir"};
  for (const std::string &path : targets) {
    SCOPED_TRACE(path);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(t.module_write_text_file(module, path.data(), path.size(), false, false));
    EXPECT_FALSE(t.module_write_bytecode_file(module, 0, path.data(), path.size(), false));
    EXPECT_FALSE(t.module_write(module, 1, 0, path.data(), path.size()));
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("failed to write '" + path + "'"), std::string::npos) << errors;
  }
}

TEST_F(ModuleTest, AWriteReplacesAnExistingFileWhole) {
  const quibc_function_table_t &t = table();
  ScratchDirectory directory;
  std::string path = directory.file("out.mlir");
  {
    std::error_code ec;
    llvm::raw_fd_ostream os(path, ec);
    os << std::string(10000, 'x');
  }
  quibc_module_t module = parse("func.func @small() { return }");
  EXPECT_TRUE(t.module_write_text_file(module, path.data(), path.size(), false, false));
  std::optional<std::string> text = readFile(path);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find('x'), std::string::npos);
  EXPECT_NE(text->find("@small"), std::string::npos);
}

TEST_F(ModuleTest, VersionedWritesFailWithoutTheConversion) {
  const quibc_function_table_t &t = table();
  ScratchDirectory directory;
  quibc_module_t module = parse(kTwoFunctions);
  std::string path = directory.file("v.mlirbc");
  uint64_t version = 20260409;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(t.module_write_bytecode_blob(module, &version), nullptr);
  EXPECT_FALSE(t.module_write_bytecode_file(module, 20260409, path.data(), path.size(), false));
  // The debug-info writer is built and needs no conversion of its own.
  std::string debugInfo = directory.file("main.dbginfo");
  EXPECT_TRUE(t.module_write_debuginfo(module, debugInfo.data(), debugInfo.size(), nullptr, 0));
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("error: Failed to convert to versioned IR"), std::string::npos) << errors;
  EXPECT_NE(errors.find("the versioned IR conversion has not been built yet"), std::string::npos);
  EXPECT_FALSE(llvm::sys::fs::exists(path));
}

/// Installs a stand-in versioned conversion that marks the module it converts
/// and wraps its body into a nested module, which is what gets written.
class VersionedConversionTest : public ModuleTest {
protected:
  void SetUp() override {
    ModuleTest::SetUp();
    savedConversion_ = compilerServices().convertToVersioned;
    compilerServices().convertToVersioned = [this](mlir::ModuleOp module,
                                                   int64_t version) -> mlir::FailureOr<mlir::Operation *> {
      seenVersion_ = version;
      if (version == 13)
        return mlir::failure();
      mlir::OpBuilder builder(module.getContext());
      module->setAttr("test.versioned", builder.getI64IntegerAttr(version));
      auto inner = mlir::ModuleOp::create(module.getLoc(), llvm::StringRef("versioned"));
      inner->setAttr("test.version", builder.getI64IntegerAttr(version));
      module.getBody()->push_back(inner);
      return inner.getOperation();
    };
  }
  void TearDown() override {
    compilerServices().convertToVersioned = savedConversion_;
    ModuleTest::TearDown();
  }
  decltype(CompilerServices::convertToVersioned) savedConversion_;
  int64_t seenVersion_ = 0;
};

TEST_F(VersionedConversionTest, TheCallersModuleIsNotChanged) {
  const quibc_function_table_t &t = table();
  ScratchDirectory directory;
  quibc_module_t module = parse(kTwoFunctions);
  std::string before = printed(module);
  uint64_t version = 20250101;
  quibc_bytecode_blob_t blob = t.module_write_bytecode_blob(module, &version);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(seenVersion_, 20250101);
  EXPECT_EQ(printed(module), before);

  quibc_module_t written = keep(t.module_parse_bytecode(context_, &blob, true));
  ASSERT_NE(written, nullptr);
  std::string text = printed(written);
  EXPECT_NE(text.find("module @versioned attributes {test.version = 20250101 : i64}"),
            std::string::npos)
      << text;

  std::string path = directory.file("v.mlirbc");
  EXPECT_TRUE(t.module_write(module, 0, 7, path.data(), path.size()));
  EXPECT_EQ(seenVersion_, 7);
  EXPECT_EQ(printed(module), before);
}

TEST_F(VersionedConversionTest, AFailedConversionIsReported) {
  const quibc_function_table_t &t = table();
  quibc_module_t module = parse(kTwoFunctions);
  uint64_t version = 13;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(t.module_write_bytecode_blob(module, &version), nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to convert to versioned IR"),
            std::string::npos);
}

} // namespace
