// The service hooks: the slots of the function table reach the program and
// debug-info writers and the versioned-module and metadata readers once a
// library has installed them, and report what is missing while none has.
#include "CompilerCAPITestSupport.h"

#include "CompilerServices.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/Parser/Parser.h"

using namespace capitest;
using namespace mlir::quibc;

namespace {

const std::string kModule = R"(
func.func @main() { return }
)";

/// Stand-in hooks that record how they were reached; each test installs the
/// ones it needs, and the fixture puts back what was installed before.
class CompilerServicesTest : public ContextFixture {
protected:
  void SetUp() override {
    ContextFixture::SetUp();
    saved_ = compilerServices();
  }
  void TearDown() override {
    compilerServices() = saved_;
    ContextFixture::TearDown();
  }

  CompilerServices saved_;
  std::vector<std::string> calls_;
};

TEST_F(CompilerServicesTest, InitializationLeavesTheHooksOfUnbuiltLibrariesEmpty) {
  (void)table();
  const CompilerServices &services = compilerServices();
  EXPECT_FALSE(services.convertToVersioned);
  EXPECT_FALSE(services.parseVersioned);
  EXPECT_FALSE(services.readProgramMetadata);
  // The program and debug-info writers are built.
  EXPECT_TRUE(services.writeProgram);
  EXPECT_TRUE(services.writeDebugInfo);
  // Installing again changes nothing either.
  installCompilerServices(compilerServices());
  EXPECT_FALSE(compilerServices().readProgramMetadata);
}

TEST_F(CompilerServicesTest, TheProgramWriterIsReached) {
  compilerServices().writeProgram = [this](mlir::ModuleOp module, llvm::StringRef path) {
    calls_.push_back("program " + path.str());
    EXPECT_TRUE(module.lookupSymbol("main"));
    return mlir::success(path.ends_with(".zulk"));
  };
  quibc_module_t module = parse(kModule);
  ASSERT_NE(module, nullptr);
  ScratchDirectory directory;
  std::string good = directory.file("main.zulk");
  std::string bad = directory.file("main.fail");
  EXPECT_TRUE(table().module_write(module, 2, 0, good.data(), good.size()));
  EXPECT_FALSE(table().module_write(module, 2, 0, bad.data(), bad.size()));
  EXPECT_EQ(calls_, (std::vector<std::string>{"program " + good, "program " + bad}));
}

TEST_F(CompilerServicesTest, TheDebugInfoWriterIsReached) {
  compilerServices().writeDebugInfo = [this](mlir::ModuleOp, llvm::raw_ostream &os,
                                             llvm::StringRef idAttribute) {
    calls_.push_back("debuginfo " + idAttribute.str());
    os << "records";
    return mlir::success();
  };
  quibc_module_t module = parse(kModule);
  ASSERT_NE(module, nullptr);
  ScratchDirectory directory;
  std::string path = directory.file("main.dbginfo");
  EXPECT_TRUE(table().module_write_debuginfo(module, path.data(), path.size(), "op_id", 5));
  EXPECT_EQ(calls_, std::vector<std::string>{"debuginfo op_id"});
  EXPECT_EQ(readFile(path), std::optional<std::string>("records"));
}

TEST_F(CompilerServicesTest, TheVersionedReaderIsReached) {
  compilerServices().parseVersioned = [this](mlir::MLIRContext *context,
                                             llvm::MemoryBufferRef buffer) {
    calls_.push_back("read " + buffer.getBuffer().str());
    return mlir::parseSourceString<mlir::ModuleOp>("module @versioned {}", context);
  };
  std::string bytes = "versioned bytes";
  quibc_bytecode_blob_t blob = table().bytecode_blob_create();
  table().bytecode_blob_set_buffer(blob, bytes.data(), bytes.size());
  quibc_module_t module = keep(table().module_parse_bytecode(context_, &blob, /*unversioned=*/false));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(calls_, std::vector<std::string>{"read versioned bytes"});
  EXPECT_NE(printModule(module).find("module @versioned"), std::string::npos);
}

TEST_F(CompilerServicesTest, TheMetadataReaderIsReached) {
  compilerServices().readProgramMetadata = [this](mlir::MLIRContext *, llvm::MemoryBufferRef buffer,
                                                  bool detailed, ProgramMetadataRecord &record) {
    calls_.push_back((detailed ? "detailed " : "plain ") + buffer.getBuffer().str());
    record.version = 7;
    return mlir::success();
  };
  std::string bytes = "program";
  quibc_program_metadata_t metadata = table().program_metadata_create();
  for (bool detailed : {false, true}) {
    quibc_bytecode_blob_t blob = table().bytecode_blob_create();
    table().bytecode_blob_set_buffer(blob, bytes.data(), bytes.size());
    if (detailed)
      table().read_detailed_program_metadata(context_, &blob, metadata);
    else
      table().read_program_metadata(context_, &blob, metadata);
  }
  EXPECT_EQ(table().get_version(metadata), 7);
  table().program_metadata_destroy(metadata);
  EXPECT_EQ(calls_, (std::vector<std::string>{"plain program", "detailed program"}));
}

} // namespace
