// Module reading and writing and program metadata through the real function
// table; stand-ins for the service libraries not built yet are installed
// through the compiler's service hooks.
#include "TarselCompiler/CompilerErrors.h"
#include "TarselCompiler/ModuleIO.h"

#include "CompilerServices.h"
#include "ModuleHandle.h"

#include <llvm/Support/FileSystem.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/Path.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace TarselCompiler;
using Compiler::Errors;

namespace {

const std::string kModuleText = R"(
func.func @main(%x: tensor<2xf32>) -> tensor<2xf32> {
  return %x : tensor<2xf32> loc("model.py":3:4)
}
)";

class ScratchDirectory {
public:
  ScratchDirectory() { llvm::sys::fs::createUniqueDirectory("tarsel-compiler", path_); }
  ~ScratchDirectory() { llvm::sys::fs::remove_directories(path_); }
  std::string file(std::string_view name) const {
    llvm::SmallString<128> result(path_);
    llvm::sys::path::append(result, name);
    return std::string(result);
  }

private:
  llvm::SmallString<128> path_;
};

std::optional<std::string> readFile(const std::string &path) {
  auto buffer = llvm::MemoryBuffer::getFile(path);
  if (!buffer)
    return std::nullopt;
  return (*buffer)->getBuffer().str();
}

std::span<const std::byte> bytesOf(const std::string &text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

/// Prints a parsed module as text through the dump, to compare contents.
std::string printedText(const C::Module &module, const ScratchDirectory &directory) {
  std::string path = directory.file("printed.mlir");
  module.dump(path, Compiler::MLIRDumpConfiguration{false, false, false});
  return readFile(path).value_or("<unreadable>");
}

Errors::Kind errorKindOf(const std::function<void()> &call) {
  try {
    call();
  } catch (const Errors &error) {
    return error.kind();
  }
  ADD_FAILURE() << "no Compiler::Errors thrown";
  return Errors::Kind::notImplementedError;
}

int writeErrorCodeOf(const std::function<void()> &call) {
  try {
    call();
  } catch (const Compiler::FileWriteError &error) {
    return error.code();
  }
  return 0;
}

/// Installs a hook for the duration of a test and restores the old one.
template <class Hook> class ScopedHook {
public:
  ScopedHook(Hook &hook, std::type_identity_t<Hook> replacement) : hook_(hook), saved_(hook) {
    hook_ = std::move(replacement);
  }
  ~ScopedHook() { hook_ = saved_; }

private:
  Hook &hook_;
  Hook saved_;
};

} // namespace

TEST(ModuleIOTest, LatestDialectVersionComesFromTheLibrary) {
  EXPECT_EQ(Compiler::latestDialectVersion(), 20260409);
}

TEST(ModuleIOTest, ATextModuleDumpsAsTextAndAsBytecodeThatParsesBack) {
  ScratchDirectory directory;
  std::string textPath = directory.file("dump.mlir"), bytecodePath = directory.file("dump.mlirbc");
  C::Module::withParsedModule(Compiler::Module::text(kModuleText), std::make_shared<C::Context>(),
                              [&](const C::Module &module) {
                                module.dump(textPath, Compiler::MLIRDumpConfiguration{false, false, true});
                                module.dump(bytecodePath, Compiler::MLIRDumpConfiguration{false, true, true});
                              });
  std::optional<std::string> text = readFile(textPath), bytecode = readFile(bytecodePath);
  ASSERT_TRUE(text && bytecode);
  EXPECT_NE(text->find("func.func @main"), std::string::npos) << *text;
  EXPECT_NE(text->find("model.py"), std::string::npos) << *text;
  EXPECT_EQ(bytecode->substr(0, 4), "ML\xEFR");

  auto context = std::make_shared<C::Context>();
  std::unique_ptr<C::Module> reparsed = C::Module::parseBytecode(bytesOf(*bytecode), true, context);
  std::string printed = printedText(*reparsed, directory);
  EXPECT_NE(printed.find("func.func @main(%arg0: tensor<2xf32>) -> tensor<2xf32>"), std::string::npos) << printed;
}

TEST(ModuleIOTest, UnparsableInputThrowsInsteadOfEndingTheProcess) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(errorKindOf([] { Compiler::Module::text("func.func @broken(").data(20260409); }),
            Errors::Kind::invalidValue);
  std::vector<std::byte> garbage(16, std::byte{0x5a});
  EXPECT_EQ(errorKindOf([&] { Compiler::Module::bytecode(garbage).data(20260409); }), Errors::Kind::invalidValue);
  testing::internal::GetCapturedStderr();
}

TEST(ModuleIOTest, EncodingForAVersionThrowsWhileTheVersionedConversionIsMissing) {
  auto &hook = mlir::quibc::compilerServices().convertToVersioned;
  ScopedHook guard(hook, {});
  testing::internal::CaptureStderr();
  EXPECT_EQ(errorKindOf([] { Compiler::Module::text(kModuleText).data(20260409); }), Errors::Kind::invalidValue);
  ScratchDirectory directory;
  EXPECT_EQ(errorKindOf([&] { Compiler::Module::text(kModuleText).write(directory.file("m.mlirb")); }),
            Errors::Kind::invalidValue);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("has not been built yet"), std::string::npos) << errors;
  EXPECT_FALSE(llvm::sys::fs::exists(directory.file("m.mlirb")));
  EXPECT_EQ(errorKindOf([] { Compiler::Module::text(kModuleText).data(-1); }), Errors::Kind::invalidValue);
}

TEST(ModuleIOTest, WriteEncodesForTheLatestVersionAndReportsFileErrors) {
  std::vector<int64_t> versions;
  auto &hook = mlir::quibc::compilerServices().convertToVersioned;
  ScopedHook guard(hook, [&](mlir::ModuleOp module, int64_t version) -> mlir::FailureOr<mlir::Operation *> {
    versions.push_back(version);
    return module.getOperation();
  });
  ScratchDirectory directory;
  std::string path = directory.file("m.mlirb");
  Compiler::Module::text(kModuleText).write(path);
  std::vector<std::byte> data = Compiler::Module::text(kModuleText).data(20250500);
  EXPECT_EQ(versions, (std::vector<int64_t>{20260409, 20250500}));
  std::optional<std::string> written = readFile(path);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->substr(0, 4), "ML\xEFR");
  EXPECT_EQ(data.size(), written->size());

  EXPECT_THROW(Compiler::Module::text(kModuleText).write(directory.file("missing/m.mlirb")), std::system_error);
}

TEST(ModuleIOTest, WriteOutputFailsWithThePlatformCodes) {
  ScratchDirectory directory;
  C::Module::withParsedModule(Compiler::Module::text(kModuleText), std::make_shared<C::Context>(),
                              [&](const C::Module &module) {
                                std::string target = directory.file("out.mlir");
                                EXPECT_EQ(writeErrorCodeOf([&] {
                                            module.writeOutput("https://example.invalid/out.mlir", C::Module::Text{});
                                          }),
                                          518);
                                testing::internal::CaptureStderr();
                                EXPECT_EQ(writeErrorCodeOf([&] {
                                            module.writeOutput(directory.file("no/such/dir/out.mlir"), C::Module::Text{});
                                          }),
                                          512);
                                // Mode 2 goes through the program writer: a path it cannot
                                // create fails the same way, and leaves no file.
                                EXPECT_EQ(writeErrorCodeOf([&] {
                                            module.writeOutput(directory.file("no/such/dir/out.zulk"),
                                                               C::Module::Program{});
                                          }),
                                          512);
                                std::string errors = testing::internal::GetCapturedStderr();
                                EXPECT_NE(errors.find("no/such/dir/out.mlir"), std::string::npos) << errors;
                                EXPECT_EQ(writeErrorCodeOf([&] {
                                            module.writeOutput(directory.file("out.zulk"), C::Module::Program{});
                                          }),
                                          0);
                                EXPECT_EQ(writeErrorCodeOf([&] { module.writeOutput("file://" + target, C::Module::Text{}); }),
                                          0);
                              });
  std::optional<std::string> text = readFile(directory.file("out.mlir"));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("func.func @main"), std::string::npos);
  // The program file starts with its tag.
  std::optional<std::string> program = readFile(directory.file("out.zulk"));
  ASSERT_TRUE(program);
  EXPECT_EQ(program->substr(0, 4), "zulk");
  EXPECT_FALSE(llvm::sys::fs::exists(directory.file("no/such/dir/out.zulk")));
}

TEST(ModuleIOTest, FilePathsOfURLs) {
  EXPECT_EQ(C::filePathOfURL("file:///tmp/a"), "/tmp/a");
  EXPECT_EQ(C::filePathOfURL("/tmp/a"), "/tmp/a");
  EXPECT_EQ(C::filePathOfURL("relative/a"), "relative/a");
  EXPECT_EQ(C::filePathOfURL("https://host/a"), std::nullopt);
  EXPECT_EQ(C::filePathOfURL("dir/with://inside"), "dir/with://inside");
}

TEST(ModuleIOTest, DebugInfoWriteFailuresAreErrorsOfTheCall) {
  auto &parse = mlir::quibc::compilerServices().parseVersioned;
  auto &writer = mlir::quibc::compilerServices().writeDebugInfo;
  // Reads the "versioned" bytecode as plain bytecode.
  ScopedHook parseGuard(parse, [](mlir::MLIRContext *context, llvm::MemoryBufferRef buffer) {
    return mlir::quibc::parseModuleBuffer(context, buffer, /*unversioned=*/true);
  });
  ScratchDirectory directory;
  std::string bytecodePath = directory.file("m.mlirbc");
  C::Module::withParsedModule(Compiler::Module::text(kModuleText), std::make_shared<C::Context>(),
                              [&](const C::Module &module) {
                                module.dump(bytecodePath, Compiler::MLIRDumpConfiguration{false, true, true});
                              });
  std::string bytes = readFile(bytecodePath).value_or("");
  auto shared = Compiler::Delegates::SharedBytecode::make(bytesOf(bytes));

  std::string seenAttribute;
  {
    ScopedHook writerGuard(writer, [&](mlir::ModuleOp, llvm::raw_ostream &os, llvm::StringRef attribute) {
      seenAttribute = attribute.str();
      os << "debug";
      return mlir::success();
    });
    Compiler::Delegates::DebugInfoWriter::write(*shared, directory.file("main.dbginfo"), std::nullopt);
    EXPECT_EQ(seenAttribute, "zulk_op_id");
    Compiler::Delegates::DebugInfoWriter::write(*shared, directory.file("other.dbginfo"), "my_id");
    EXPECT_EQ(seenAttribute, "my_id");
    EXPECT_EQ(readFile(directory.file("main.dbginfo")), "debug");
  }
  ScopedHook missingWriter(writer, {});
  testing::internal::CaptureStderr();
  try {
    Compiler::Delegates::DebugInfoWriter::write(*shared, directory.file("x.dbginfo"), std::nullopt);
    ADD_FAILURE() << "no error";
  } catch (const Errors &error) {
    EXPECT_EQ(error.kind(), Errors::Kind::invalidValue);
    EXPECT_STREQ(error.what(), "error calling API to serialize debug info");
  }
  testing::internal::GetCapturedStderr();
}

namespace {

/// A stand-in metadata reader: "fail" cannot be read, other bytes give one
/// graph named after them.
class MetadataReaderTest : public testing::Test {
protected:
  void SetUp() override {
    auto &hook = mlir::quibc::compilerServices().readProgramMetadata;
    saved_ = hook;
    hook = [](mlir::MLIRContext *, llvm::MemoryBufferRef buffer, bool detailed,
              mlir::quibc::ProgramMetadataRecord &record) {
      if (buffer.getBuffer() == "fail")
        return mlir::failure();
      record.version = 20260409;
      mlir::quibc::GraphDescriptionRecord graph;
      graph.name = buffer.getBuffer().str();
      graph.inputNames = {"x", "y"};
      graph.inputTypes = {"tensor<2xf32>", "tensor<3xi8>"};
      graph.outputNames = {"z"};
      graph.outputTypes = {"tensor<2xf32>"};
      record.graphs.push_back(graph);
      if (detailed) {
        record.storageTypes = {{"f32", 2}};
        record.computeTypes = {"fp16"};
        record.operationDistribution = {{"tarsel.add", 4}};
      }
      return mlir::success();
    };
  }
  void TearDown() override { mlir::quibc::compilerServices().readProgramMetadata = saved_; }

private:
  decltype(mlir::quibc::CompilerServices::readProgramMetadata) saved_;
};

} // namespace

TEST_F(MetadataReaderTest, BasicAndDetailedReadsFillTheRecord) {
  std::string bytes = "main";
  ProgramMetadata basic = Compiler::Module::readMetadata(bytesOf(bytes));
  EXPECT_EQ(basic.version, 20260409);
  ASSERT_EQ(basic.graphDescriptions.size(), 1u);
  const ProgramMetadata::GraphDescription &graph = basic.graphDescriptions[0];
  EXPECT_EQ(graph.name, "main");
  EXPECT_EQ(graph.inputs, (std::vector<ProgramMetadata::Feature>{{"x", "tensor<2xf32>"}, {"y", "tensor<3xi8>"}}));
  EXPECT_TRUE(graph.states.empty());
  EXPECT_EQ(graph.outputs, (std::vector<ProgramMetadata::Feature>{{"z", "tensor<2xf32>"}}));
  EXPECT_TRUE(basic.storageTypes.empty() && basic.computeTypes.empty() && basic.operationDistribution.empty());

  ProgramMetadata detailed = Compiler::Module::readDetailedMetadata(bytesOf(bytes));
  EXPECT_EQ(detailed.graphDescriptions, basic.graphDescriptions);
  EXPECT_EQ(detailed.storageTypes, (std::vector<std::pair<std::string, int64_t>>{{"f32", 2}}));
  EXPECT_EQ(detailed.computeTypes, std::vector<std::string>{"fp16"});
  EXPECT_EQ(detailed.operationDistribution, (std::vector<std::pair<std::string, int64_t>>{{"tarsel.add", 4}}));
  EXPECT_EQ(detailed.compatibilityVersion(), ProgramMetadata::CompatibilityVersion::v27);
}

TEST_F(MetadataReaderTest, UnreadableBytesThrowRatherThanGiveAnEmptyRecord) {
  std::string bytes = "fail";
  EXPECT_EQ(errorKindOf([&] { Compiler::Module::readMetadata(bytesOf(bytes)); }), Errors::Kind::invalidValue);
  EXPECT_EQ(errorKindOf([&] { Compiler::Module::readDetailedMetadata(bytesOf(bytes)); }),
            Errors::Kind::invalidValue);
}

TEST(ProgramMetadataTest, CompatibilityVersionCoversItsRangeUpToTheLatestVersion) {
  struct Case {
    int64_t version;
    bool compatible;
  };
  for (const Case &c : {Case{20250410, true}, Case{20260409, true}, Case{20250409, false}, Case{20260410, false},
                        Case{0, false}}) {
    SCOPED_TRACE(c.version);
    ProgramMetadata metadata;
    metadata.version = c.version;
    EXPECT_EQ(metadata.compatibilityVersion().has_value(), c.compatible);
  }
  ProgramMetadata metadata;
  metadata.version = 20260000;
  EXPECT_FALSE(metadata.compatibilityVersion(20250999));
  EXPECT_TRUE(metadata.compatibilityVersion(20260409));
  EXPECT_EQ(ProgramMetadata::compatibilityVersionFromRawValue(0), ProgramMetadata::CompatibilityVersion::v27);
  EXPECT_FALSE(ProgramMetadata::compatibilityVersionFromRawValue(1));
}
