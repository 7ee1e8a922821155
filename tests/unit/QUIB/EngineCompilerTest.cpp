// The engine's copies of the compiler driver: records, delegate resources
// and program metadata read without states.
#include "QUIB/Compiler/CompilerRecords.h"
#include "QUIB/Compiler/DelegateResources.h"
#include "QUIB/Compiler/ModuleWriting.h"
#include "QUIB/Compiler/OlderPlugins.h"
#include "QUIB/Compiler/ProgramMetadata.h"

#include "TarselCompiler/CompilerErrors.h"
#include "TarselCompiler/FunctionTable.h"

#include "CompilerServices.h"

#include <llvm/Support/FileSystem.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/Path.h>

#include <gtest/gtest.h>

namespace {

class ScratchDirectory {
public:
  ScratchDirectory() { llvm::sys::fs::createUniqueDirectory("quib-compiler", path_); }
  ~ScratchDirectory() { llvm::sys::fs::remove_directories(path_); }
  std::string path(std::string_view name = "") const {
    llvm::SmallString<128> result(path_);
    if (!name.empty())
      llvm::sys::path::append(result, name);
    return std::string(result);
  }

private:
  llvm::SmallString<128> path_;
};

quibc_function_table_t real;
int stateQueries = 0;

} // namespace

TEST(EngineCompilerRecordsTest, EngineDefaults) {
  QUIB::Compiler::Options options;
  EXPECT_FALSE(options.enableEncodingFunctions);
  EXPECT_FALSE(options.profiler.isEnabled());
  EXPECT_TRUE(options.segmenters.empty() && options.delegateCompilers.empty());
  options.setEnableKvtMirrane(true);
  EXPECT_TRUE(options.enableKvtRuntime);
  QUIB::Compiler::TargetDescription target("t", "s");
  EXPECT_EQ(target.compilation, QUIB::Compiler::CompilationType::full);
  EXPECT_EQ(target.targetDelegateOptions, "");
}

TEST(DelegateResourcesTest, TheDelegatesFolderBesideTheProgramWhenItExists) {
  ScratchDirectory scratch;
  std::string program = scratch.path("main-gpu.zulk");
  EXPECT_EQ(QUIB::delegateResourcesURL(program), scratch.path());
  llvm::sys::fs::create_directories(scratch.path("main-gpu-delegates"));
  EXPECT_EQ(QUIB::delegateResourcesURL(program), scratch.path("main-gpu-delegates"));
}

TEST(DelegateResourcesTest, FindingLogsWhetherTheResourcesExist) {
  ScratchDirectory scratch;
  llvm::sys::fs::create_directories(scratch.path("npu"));
  testing::internal::CaptureStderr();
  std::optional<std::string> found = QUIB::findDelegateResources("npu", scratch.path());
  std::optional<std::string> missing = QUIB::findDelegateResources("gpu", scratch.path());
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(found, scratch.path("npu"));
  EXPECT_FALSE(missing);
  EXPECT_EQ(log, "QUIB [info]: Found delegate resources for npu at " + scratch.path("npu") +
                     "\nQUIB [info]: Failed to find delegate resources for gpu at " + scratch.path("gpu") + "\n");
}

TEST(EngineProgramMetadataTest, GraphsAreReadWithoutStates) {
  auto &hook = mlir::quibc::compilerServices().readProgramMetadata;
  auto saved = hook;
  hook = [](mlir::MLIRContext *, llvm::MemoryBufferRef buffer, bool, mlir::quibc::ProgramMetadataRecord &record) {
    if (buffer.getBuffer() == "fail")
      return mlir::failure();
    record.version = 20260409;
    mlir::quibc::GraphDescriptionRecord graph;
    graph.name = "main";
    graph.inputNames = {"x"};
    graph.inputTypes = {"tensor<2xf32>"};
    graph.stateNames = {"s"};
    graph.stateTypes = {"!tarsel.handle"};
    graph.outputNames = {"y"};
    graph.outputTypes = {"tensor<2xf16>"};
    record.graphs.push_back(graph);
    return mlir::success();
  };
  quibc_initialize(&real);
  quibc_function_table_t recording = real;
  stateQueries = 0;
  recording.get_state_count = [](quibc_program_metadata_t metadata, uint64_t graph) {
    ++stateQueries;
    return real.get_state_count(metadata, graph);
  };
  const quibc_function_table_t *previous = TarselCompiler::replaceFunctionTable(&recording);
  std::string bytes = "main", failing = "fail";
  QUIB::ProgramMetadata metadata =
      QUIB::Compiler::Module::readMetadata(std::as_bytes(std::span<const char>(bytes.data(), bytes.size())));
  EXPECT_THROW(QUIB::Compiler::Module::readDetailedMetadata(
                   std::as_bytes(std::span<const char>(failing.data(), failing.size()))),
               TarselCompiler::Compiler::Errors);
  TarselCompiler::replaceFunctionTable(previous);
  hook = saved;
  EXPECT_EQ(stateQueries, 0);
  EXPECT_EQ(metadata.version, 20260409);
  ASSERT_EQ(metadata.graphDescriptions.size(), 1u);
  EXPECT_EQ(metadata.graphDescriptions[0],
            (QUIB::ProgramMetadata::GraphDescription{"main", {{"x", "tensor<2xf32>"}}, {{"y", "tensor<2xf16>"}}}));
}

TEST(EngineModuleWritingTest, WritesDefaultBytecodeThroughTheOutputWriter) {
  ScratchDirectory scratch;
  auto module = TarselCompiler::Compiler::Module::text("func.func @f() { return }");
  QUIB::Compiler::write(module, scratch.path("m.mlirbc"));
  auto written = llvm::MemoryBuffer::getFile(scratch.path("m.mlirbc"));
  ASSERT_TRUE(bool(written));
  EXPECT_TRUE((*written)->getBuffer().starts_with("ML\xEFR"));
  auto codeOf = [&](const std::string &url) {
    try {
      QUIB::Compiler::write(module, url);
    } catch (const TarselCompiler::Compiler::FileWriteError &error) {
      return error.code();
    }
    return 0;
  };
  EXPECT_EQ(codeOf("https://example.invalid/m"), 518);
  testing::internal::CaptureStderr();
  EXPECT_EQ(codeOf(scratch.path("missing/m.mlirbc")), 512);
  testing::internal::GetCapturedStderr();
}

namespace {

/// Provides only the context-free range form: reverses the bytes.
class ReversingSegmenter : public QUIB::Compiler::Segmenter {
public:
  using Segmenter::segment;
  std::shared_ptr<QUIB::Compiler::BytecodeBuffer> segment(QUIB::Compiler::ByteRange bytes) override {
    auto reversed = std::make_shared<QUIB::Compiler::Bytes>(bytes.rbegin(), bytes.rend());
    return QUIB::Compiler::BytecodeBuffer::make(*reversed, [reversed](QUIB::Compiler::ByteRange) {});
  }
};

/// Provides only the context-free value form.
class UpperCompiler : public QUIB::Compiler::DelegateCompiler {
public:
  using DelegateCompiler::compileBytes;
  QUIB::Compiler::Bytes compileBytes(const QUIB::Compiler::Bytes &bytes, const std::string &) override {
    QUIB::Compiler::Bytes result = bytes;
    result.push_back(std::byte{9});
    return result;
  }
};

} // namespace

TEST(OlderPluginTest, ContextFormsWarnOnceAndFallBack) {
  QUIB::Compiler::Bytes input{std::byte{1}, std::byte{2}};
  QUIB::Compiler::CompilationContext context;
  ReversingSegmenter segmenter;
  testing::internal::CaptureStderr();
  QUIB::Compiler::Bytes segmented = segmenter.segmentBytes(input, context);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(segmented, (QUIB::Compiler::Bytes{std::byte{2}, std::byte{1}}));
  EXPECT_EQ(log, "QUIB [warning]: Using segment(moduleBytecode:with:) is not supported, falling back to segmenting "
                 "without passing `context`.\n");

  UpperCompiler compiler;
  testing::internal::CaptureStderr();
  auto compiled = compiler.compile(QUIB::Compiler::ByteRange(input), "out", context);
  log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(compiled->bytes().size(), 3u);
  EXPECT_EQ(compiled->bytes()[2], std::byte{9});
  EXPECT_EQ(log, "QUIB [warning]: Using compile(moduleBytecode:to:with:) is not supported, falling back to compiling "
                 "without passing `context`.\n");
  EXPECT_TRUE(compiler.identifier().empty());
}
