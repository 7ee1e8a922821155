// The calls the wrappers make, recorded by a copy of the real function
// table whose slots log their number and arguments and forward to the real
// slots.
#include "TarselCompiler/CompilerErrors.h"
#include "TarselCompiler/ModuleIO.h"

#include "CompilerServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TarselCompiler;

namespace {

quibc_function_table_t real;
std::vector<std::string> calls;
std::vector<size_t> blobSizes;
std::vector<bool> blobStartsNull;
std::vector<std::pair<bool, bool>> passNulls;

quibc_function_table_t recordingTable() {
  quibc_function_table_t table = real;
  table.bytecode_blob_create = [] {
    calls.push_back("blob.create");
    return real.bytecode_blob_create();
  };
  table.bytecode_blob_destroy = [](quibc_bytecode_blob_t *blob) {
    calls.push_back("blob.destroy");
    return real.bytecode_blob_destroy(blob);
  };
  table.bytecode_blob_set_buffer = [](quibc_bytecode_blob_t blob, const void *data, size_t size) {
    calls.push_back("blob.set");
    blobSizes.push_back(size);
    blobStartsNull.push_back(data == nullptr);
    return real.bytecode_blob_set_buffer(blob, data, size);
  };
  table.read_program_metadata = [](quibc_context_t context, quibc_bytecode_blob_t *blob,
                                   quibc_program_metadata_t metadata) {
    calls.push_back("metadata.read");
    return real.read_program_metadata(context, blob, metadata);
  };
  table.program_metadata_create = [] {
    calls.push_back("metadata.create");
    return real.program_metadata_create();
  };
  table.program_metadata_destroy = [](quibc_program_metadata_t metadata) {
    calls.push_back("metadata.free");
    real.program_metadata_destroy(metadata);
  };
  table.get_version = [](quibc_program_metadata_t metadata) {
    calls.push_back("metadata.version");
    return real.get_version(metadata);
  };
  table.context_create = [] {
    calls.push_back("context.create");
    return real.context_create();
  };
  table.context_destroy = [](quibc_context_t *context) {
    calls.push_back("context.destroy");
    return real.context_destroy(context);
  };
  table.module_parse_text = [](quibc_context_t context, const char *text, size_t size) {
    calls.push_back("module.parseText");
    return real.module_parse_text(context, text, size);
  };
  table.module_destroy = [](quibc_module_t *module) {
    calls.push_back("module.destroy");
    return real.module_destroy(module);
  };
  table.pass_create = [](const char *name, size_t nameSize, const char *options, size_t optionsSize,
                         const char *nesting, size_t nestingSize) {
    calls.push_back("pass.create");
    passNulls.emplace_back(options == nullptr && optionsSize == 0, nesting == nullptr && nestingSize == 0);
    return real.pass_create(name, nameSize, options, optionsSize, nesting, nestingSize);
  };
  table.pass_destroy = [](quibc_pass_t *pass) {
    calls.push_back("pass.destroy");
    return real.pass_destroy(pass);
  };
  table.global_options_create = [] {
    calls.push_back("options.create");
    return real.global_options_create();
  };
  table.global_options_destroy = [](quibc_global_options_t *options) {
    calls.push_back("options.destroy");
    return real.global_options_destroy(options);
  };
  table.global_options_set_asset_directory = [](quibc_global_options_t options, const char *path, size_t size) {
    calls.push_back("options.binaryDirectory");
    return real.global_options_set_asset_directory(options, path, size);
  };
  table.global_options_set_input_directory = [](quibc_global_options_t options, const char *path, size_t size) {
    calls.push_back("options.inputDirectory");
    return real.global_options_set_input_directory(options, path, size);
  };
  table.global_options_enable_ir_dump = [](quibc_global_options_t options, unsigned bit) {
    calls.push_back("options.debugFlag" + std::to_string(bit));
    real.global_options_enable_ir_dump(options, bit);
  };
  table.global_options_set_log_callback = [](quibc_global_options_t options, quibc_log_callback_t log,
                                             void *context) {
    calls.push_back("options.logCallback");
    return real.global_options_set_log_callback(options, log, context);
  };
  return table;
}

class WrapperCallOrderTest : public testing::Test {
protected:
  void SetUp() override {
    quibc_initialize(&real);
    calls.clear();
    blobSizes.clear();
    blobStartsNull.clear();
    passNulls.clear();
    recording_ = recordingTable();
    previous_ = replaceFunctionTable(&recording_);
  }
  void TearDown() override { replaceFunctionTable(previous_); }

private:
  quibc_function_table_t recording_;
  const quibc_function_table_t *previous_ = nullptr;
};

} // namespace

TEST_F(WrapperCallOrderTest, AParsedModuleIsDestroyedBeforeItsContext) {
  C::Module::withParsedModule(Compiler::Module::text("func.func @f() { return }"), std::make_shared<C::Context>(),
                              [](const C::Module &) { calls.push_back("body"); });
  EXPECT_EQ(calls, (std::vector<std::string>{"context.create", "module.parseText", "body", "module.destroy",
                                             "context.destroy"}));
}

TEST_F(WrapperCallOrderTest, TheMetadataReaderDropsItsContextBeforeFillingAndHandsItsBlobOver) {
  auto &hook = mlir::quibc::compilerServices().readProgramMetadata;
  auto saved = hook;
  hook = [](mlir::MLIRContext *, llvm::MemoryBufferRef, bool, mlir::quibc::ProgramMetadataRecord &record) {
    record.version = 7;
    return mlir::success();
  };
  std::vector<std::byte> empty;
  ProgramMetadata metadata = Compiler::Module::readMetadata(empty);
  hook = saved;
  EXPECT_EQ(metadata.version, 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"metadata.create", "context.create", "blob.create", "blob.set",
                                             "metadata.read", "context.destroy", "metadata.version",
                                             "metadata.free"}));
  // An empty range goes over with count 0 and a start address.
  EXPECT_EQ(blobSizes, std::vector<size_t>{0});
  EXPECT_EQ(blobStartsNull, std::vector<bool>{false});
}

TEST_F(WrapperCallOrderTest, AHolderThatKeepsItsBlobDestroysIt) {
  std::array<std::byte, 2> bytes{};
  { C::BytecodeBlob blob = C::BytecodeBlob::borrowing(bytes); }
  EXPECT_EQ(calls, (std::vector<std::string>{"blob.create", "blob.set", "blob.destroy"}));
}

TEST_F(WrapperCallOrderTest, GlobalOptionsCallOnlyTheSlotsTheirSettingsNeed) {
  { C::GlobalOptions options(std::nullopt, "/tmp/out", Compiler::DebugConfiguration{}); }
  EXPECT_EQ(calls, (std::vector<std::string>{"options.create", "options.binaryDirectory", "options.logCallback",
                                             "options.destroy"}));
  calls.clear();
  Compiler::DebugConfiguration debug;
  debug.printIRAfterAll = true;
  { C::GlobalOptions options(std::string("/tmp/in"), "/tmp/out", debug); }
  EXPECT_EQ(calls, (std::vector<std::string>{"options.create", "options.inputDirectory", "options.binaryDirectory",
                                             "options.debugFlag1", "options.logCallback", "options.destroy"}));
}

TEST_F(WrapperCallOrderTest, AbsentPassTextsAreNullWithCountZero) {
  { C::PassDescriptor pass(Compiler::PassDescriptor{"canonicalize", std::nullopt, std::nullopt}); }
  { C::PassDescriptor pass("canonicalize", std::string("max-iterations=1"), std::string("func.func")); }
  EXPECT_EQ(calls, (std::vector<std::string>{"pass.create", "pass.destroy", "pass.create", "pass.destroy"}));
  EXPECT_EQ(passNulls, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
}
