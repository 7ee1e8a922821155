// Global options and the lookup of a run's options by its pass manager.
#include "CompilerCAPITestSupport.h"

#include "GlobalOptions.h"

#include "mlir/IR/MLIRContext.h"
#include "mlir/Pass/PassManager.h"

using namespace capitest;
using namespace mlir::quibc;

namespace {

class GlobalOptionsTest : public ::testing::Test {
protected:
  void SetUp() override { handle_ = table().global_options_create(); }
  void TearDown() override { table().global_options_destroy(&handle_); }
  const GlobalOptionsRecord &record() const {
    return *reinterpret_cast<const GlobalOptionsRecord *>(handle_);
  }
  quibc_global_options_t handle_ = nullptr;
};

TEST_F(GlobalOptionsTest, StartsEmpty) {
  EXPECT_EQ(record().assetDirectory, "");
  EXPECT_EQ(record().inputDirectory, std::nullopt);
  EXPECT_TRUE(record().externalRewriters.empty());
  EXPECT_EQ(record().log, nullptr);
  EXPECT_TRUE(record().irDumpBits.none());
  EXPECT_FALSE(record().debugInfo);
}

TEST_F(GlobalOptionsTest, AssetDirectoryIsSetOnceUnlessEmpty) {
  const quibc_function_table_t &t = table();
  EXPECT_TRUE(t.global_options_set_asset_directory(handle_, "", 0));
  EXPECT_TRUE(t.global_options_set_asset_directory(handle_, "/a/xyz", 2));
  EXPECT_FALSE(t.global_options_set_asset_directory(handle_, "/b", 2));
  EXPECT_EQ(record().assetDirectory, "/a");
}

TEST_F(GlobalOptionsTest, AnEmptyInputDirectoryCountsAsSet) {
  const quibc_function_table_t &t = table();
  EXPECT_TRUE(t.global_options_set_input_directory(handle_, "", 0));
  EXPECT_FALSE(t.global_options_set_input_directory(handle_, "/in", 3));
  EXPECT_EQ(record().inputDirectory, std::optional<std::string>(""));
}

TEST_F(GlobalOptionsTest, RewritersAreCopiedAndTheFirstOfANameKept) {
  const quibc_function_table_t &t = table();
  quibc_external_rewriter_t first = t.external_rewriter_create();
  t.external_rewriter_set_ir_configuration(first, 1, 0, 0, false);
  t.external_rewriter_set_op_version(first, "op", 2, 5);
  quibc_external_rewriter_t second = t.external_rewriter_create();
  t.external_rewriter_set_ir_configuration(second, 2, 0, 0, false);
  EXPECT_TRUE(t.global_options_add_external_rewriter(handle_, "npu", 3, first));
  EXPECT_FALSE(t.global_options_add_external_rewriter(handle_, "npu", 3, second));
  // The caller's rewriters may go once added.
  t.external_rewriter_destroy(&first);
  t.external_rewriter_destroy(&second);
  const ExternalRewriterRecord *kept = record().findRewriter("npu");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->dialectVersion, 1u);
  EXPECT_EQ(kept->opVersions.lookup("op"), 5u);
}

TEST_F(GlobalOptionsTest, LogCallbackIsSetOnce) {
  const quibc_function_table_t &t = table();
  LogCollector first, second;
  EXPECT_TRUE(t.global_options_set_log_callback(handle_, &LogCollector::append, &first));
  EXPECT_FALSE(t.global_options_set_log_callback(handle_, &LogCollector::append, &second));
  record().sendToLog("hello");
  EXPECT_EQ(first.messages, std::vector<std::string>{"hello"});
  EXPECT_TRUE(second.messages.empty());
}

TEST_F(GlobalOptionsTest, DumpBitsAndDebugInfo) {
  const quibc_function_table_t &t = table();
  t.global_options_enable_ir_dump(handle_, 1);
  t.global_options_enable_ir_dump(handle_, 3);
  ::testing::internal::CaptureStderr();
  t.global_options_enable_ir_dump(handle_, 4);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "IR dump bit 4 is out of range (0 to 3); ignored\n");
  EXPECT_EQ(record().irDumpBits.to_ulong(), 0b1010u);
  t.global_options_set_debuginfo(handle_, true);
  EXPECT_TRUE(record().debugInfo);
  t.global_options_set_debuginfo(handle_, false);
  EXPECT_FALSE(record().debugInfo);
}

TEST(RunningPassManagerTest, LookupFindsTheRegisteredRunOnly) {
  mlir::MLIRContext context;
  mlir::PassManager running(&context), other(&context);
  GlobalOptionsRecord options;
  options.assetDirectory = "/run";
  {
    RunningPassManagerRegistration registration(running, options);
    EXPECT_EQ(&lookupGlobalOptions(running), &options);
    EXPECT_EQ(lookupGlobalOptions(other).assetDirectory, "");
    // Nested pass managers are not registered.
    EXPECT_EQ(lookupGlobalOptions(running.nest("func.func")).assetDirectory, "");
  }
  EXPECT_NE(&lookupGlobalOptions(running), &options);
}

} // namespace
