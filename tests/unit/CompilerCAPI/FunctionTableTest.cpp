// The function table: its filling, the fixed constants and the fatal usage
// errors of broken contracts.
#include "CompilerCAPITestSupport.h"

#include <cstring>
#include <thread>

using namespace capitest;

namespace {

class FatalUsageTest : public ::testing::Test {
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST(FunctionTableTest, EveryCallFillsTheSameAddresses) {
  quibc_function_table_t first{}, second{};
  EXPECT_EQ(quibc_initialize(&first), &first);
  EXPECT_EQ(quibc_initialize(&second), &second);
  EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
  const void *const *slots = reinterpret_cast<const void *const *>(&first);
  for (int slot = 0; slot < QUIBC_FUNCTION_TABLE_SLOT_COUNT; ++slot)
    EXPECT_NE(slots[slot], nullptr) << "slot " << slot;
}

TEST(FunctionTableTest, ConcurrentFirstCallsRegisterOnce) {
  // Registering a pass or pipeline twice would end the process, so a second
  // registration shows up as a crash here.
  quibc_function_table_t tables[4]{};
  std::vector<std::thread> threads;
  for (quibc_function_table_t &t : tables)
    threads.emplace_back([&t] { quibc_initialize(&t); });
  for (std::thread &thread : threads)
    thread.join();
  for (const quibc_function_table_t &t : tables)
    EXPECT_EQ(std::memcmp(&t, &tables[0], sizeof t), 0);
}

TEST(FunctionTableTest, SlotsSitAtTheirFixedPositions) {
  quibc_function_table_t t{};
  quibc_initialize(&t);
  const void *const *slots = reinterpret_cast<const void *const *>(&t);
  EXPECT_EQ(slots[0], reinterpret_cast<const void *>(t.bytecode_blob_create));
  EXPECT_EQ(slots[10], reinterpret_cast<const void *>(t.get_latest_dialect_version));
  EXPECT_EQ(slots[28], reinterpret_cast<const void *>(t.payload_get_bytecode));
  EXPECT_EQ(slots[46], reinterpret_cast<const void *>(t.module_parse_bytecode));
  EXPECT_EQ(slots[57], reinterpret_cast<const void *>(t.pass_create));
  EXPECT_EQ(slots[61], reinterpret_cast<const void *>(t.run_passes));
}

TEST(FunctionTableTest, LatestDialectVersion) {
  EXPECT_EQ(table().get_latest_dialect_version(), 20260409u);
}

TEST(FunctionTableTest, DestroySlotsNullTheHandle) {
  const quibc_function_table_t &t = table();
  quibc_context_t context = t.context_create();
  ASSERT_NE(context, nullptr);
  EXPECT_TRUE(t.context_destroy(&context));
  EXPECT_EQ(context, nullptr);
  quibc_global_options_t options = t.global_options_create();
  EXPECT_TRUE(t.global_options_destroy(&options));
  EXPECT_EQ(options, nullptr);
  quibc_external_rewriter_t rewriter = t.external_rewriter_create();
  EXPECT_TRUE(t.external_rewriter_destroy(&rewriter));
  EXPECT_EQ(rewriter, nullptr);
  quibc_pass_t pass = t.pass_create("cse", 3, nullptr, 0, nullptr, 0);
  EXPECT_TRUE(t.pass_destroy(&pass));
  EXPECT_EQ(pass, nullptr);
  quibc_bytecode_blob_t blob = t.bytecode_blob_create();
  EXPECT_TRUE(t.bytecode_blob_destroy(&blob));
  EXPECT_EQ(blob, nullptr);
  t.program_metadata_destroy(nullptr);
}

TEST_F(FatalUsageTest, NullHandlesOfCreatedRecordsEndTheProcess) {
  const quibc_function_table_t &t = table();
  quibc_context_t noContext = nullptr;
  EXPECT_DEATH(t.context_destroy(&noContext), "cannot unwrap empty `quibc_context_t`");
  EXPECT_DEATH(t.module_parse_text(nullptr, "", 0), "cannot unwrap empty `quibc_context_t`");
  quibc_global_options_t noOptions = nullptr;
  EXPECT_DEATH(t.global_options_destroy(&noOptions),
               "cannot unwrap empty `quibc_global_options_t`");
  EXPECT_DEATH(t.global_options_set_debuginfo(nullptr, true),
               "cannot unwrap empty `quibc_global_options_t`");
  EXPECT_DEATH(t.external_rewriter_set_op_version(nullptr, "a", 1, 1),
               "cannot use null quibc_external_rewriter_t");
  quibc_global_options_t options = t.global_options_create();
  EXPECT_DEATH(t.global_options_add_external_rewriter(options, "a", 1, nullptr),
               "cannot use null quibc_external_rewriter_t");
  t.global_options_destroy(&options);
  EXPECT_DEATH(t.payload_emit_error(nullptr, "x", 1),
               "cannot unwrap empty `quibc_external_rewriter_payload_api_t`");
  quibc_pass_t noPass = nullptr;
  EXPECT_DEATH(t.pass_destroy(&noPass), "cannot unwrap empty `quibc_pass_t`");
}

TEST_F(FatalUsageTest, CombiningFewerThanTwoModulesEndsTheProcess) {
  const quibc_function_table_t &t = table();
  quibc_context_t context = t.context_create();
  quibc_module_t module = t.module_parse_text(context, "", 0);
  ASSERT_NE(module, nullptr);
  EXPECT_DEATH(t.module_combine(&module, 1), "cannot combine fewer than 2 modules");
  t.module_destroy(&module);
  t.context_destroy(&context);
}

// A module or blob handle left empty by a failed parse or write is refused
// with a message instead of ending the process.
TEST(EmptyResultHandleTest, EmptyModuleAndBlobHandlesAreRefused) {
  const quibc_function_table_t &t = table();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(t.module_clone(nullptr), nullptr);
  quibc_module_t noModule = nullptr;
  EXPECT_FALSE(t.module_destroy(&noModule));
  EXPECT_EQ(t.module_write_bytecode_blob(nullptr, nullptr), nullptr);
  EXPECT_FALSE(t.module_write_text_file(nullptr, "x", 1, false, false));
  quibc_bytecode_blob_t noBlob = nullptr;
  EXPECT_FALSE(t.bytecode_blob_destroy(&noBlob));
  const void *data = &data;
  size_t size = 7;
  t.bytecode_blob_get_buffer(nullptr, &data, &size);
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_NE(errors.find("cannot unwrap empty `quibc_module_t`"), std::string::npos);
  EXPECT_NE(errors.find("cannot use null quibc_bytecode_blob_t"), std::string::npos);
}

TEST(EmptyResultHandleTest, RunOnAnEmptyModuleFailsWithALogMessage) {
  const quibc_function_table_t &t = table();
  quibc_global_options_t options = t.global_options_create();
  LogCollector log;
  t.global_options_set_log_callback(options, &LogCollector::append, &log);
  EXPECT_FALSE(t.run_passes(nullptr, nullptr, 0, options));
  EXPECT_EQ(log.messages, std::vector<std::string>{"cannot unwrap empty `quibc_module_t`"});
  t.global_options_destroy(&options);
}

} // namespace
