// Handles shared with the library: a plug-in's buffer lent to a blob, and
// the diagnostics a pass run sends to the options' collector.
#include "TarselCompiler/ModuleIO.h"

#include <gtest/gtest.h>

#include <array>

using namespace TarselCompiler;

TEST(HandleOwnershipTest, ABlobKeepsItsSharedBufferUntilTheLibraryDropsIt) {
  std::array<std::byte, 4> bytes{};
  int released = 0;
  auto buffer = Compiler::Delegates::SharedBytecode::make(bytes, [&](Compiler::Delegates::ByteRange) { ++released; });
  {
    C::BytecodeBlob blob = C::BytecodeBlob::sharing(buffer);
    buffer.reset();
    EXPECT_EQ(released, 0);
    EXPECT_EQ(blob.data().data(), bytes.data());
    EXPECT_EQ(blob.data().size(), 4u);
  }
  EXPECT_EQ(released, 1);
}

TEST(HandleOwnershipTest, AFailedPassRunLeavesItsDiagnosticsInTheCollector) {
  auto context = std::make_shared<C::Context>();
  std::unique_ptr<C::Module> module = C::Module::parse(Compiler::Module::text("func.func @f() { return }"), context);
  C::GlobalOptions options(std::nullopt, "/tmp", Compiler::DebugConfiguration{});
  C::PassDescriptor pass("no-such-pass-anywhere", std::nullopt, std::nullopt);
  quibc_pass_t passes[] = {pass.cType()};
  EXPECT_FALSE(functionTable().run_passes(module->cType(), passes, 1, options.cType()));
  const std::vector<std::string> &messages = options.logCollector().messages();
  ASSERT_FALSE(messages.empty());
  bool named = false;
  for (const std::string &message : messages)
    named |= message.find("no-such-pass-anywhere") != std::string::npos;
  EXPECT_TRUE(named);
}

namespace {
quibc_function_table_t realTable;
int destroyCalls = 0;
} // namespace

TEST(HandleOwnershipTest, ABufferOverALibraryBlobDestroysItOnceAndLogsARefusal) {
  std::array<std::byte, 3> bytes{std::byte{1}, std::byte{2}, std::byte{3}};
  quibc_initialize(&realTable);
  quibc_function_table_t refusing = realTable;
  refusing.bytecode_blob_destroy = [](quibc_bytecode_blob_t *blob) {
    ++destroyCalls;
    realTable.bytecode_blob_destroy(blob);
    return false;
  };
  const quibc_function_table_t *previous = replaceFunctionTable(&refusing);
  destroyCalls = 0;
  testing::internal::CaptureStderr();
  {
    auto shared = C::BytecodeBlob::sharedBytecode(C::BytecodeBlob::borrowing(bytes));
    EXPECT_EQ(shared->bytes().size(), 3u);
    EXPECT_EQ(destroyCalls, 0);
  }
  std::string log = testing::internal::GetCapturedStderr();
  replaceFunctionTable(previous);
  EXPECT_EQ(destroyCalls, 1);
  EXPECT_EQ(log, "QUIB [error]: Could not free bytecode blob memory.\n");
}
