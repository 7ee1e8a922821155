// Program metadata: reading through the installed reader, accessors and
// their bounds checks.
#include "CompilerCAPITestSupport.h"

#include "CompilerServices.h"

using namespace capitest;
using namespace mlir::quibc;

namespace {

struct CountedEntry {
  std::string name;
  int64_t count;
  bool operator==(const CountedEntry &) const = default;
};

void storeCounted(void *context, const char *data, size_t size, int64_t count) {
  *static_cast<CountedEntry *>(context) = CountedEntry{std::string(data, size), count};
}

/// Installs a stand-in reader that fills the record from the blob's text:
/// "fail" fails, anything else gives one program.
class ProgramMetadataTest : public ContextFixture {
protected:
  void SetUp() override {
    ContextFixture::SetUp();
    savedReader_ = compilerServices().readProgramMetadata;
    compilerServices().readProgramMetadata = [this](mlir::MLIRContext *, llvm::MemoryBufferRef buffer,
                                                    bool detailed, ProgramMetadataRecord &record) {
      lastDetailed_ = detailed;
      if (buffer.getBuffer() == "fail")
        return mlir::failure();
      record.version = 20260409;
      GraphDescriptionRecord graph;
      graph.name = buffer.getBuffer().str();
      graph.inputNames = {"x", "y"};
      graph.inputTypes = {"tensor<2xf32>", "tensor<3xi8>"};
      graph.outputNames = {"z"};
      graph.outputTypes = {"tensor<2xf32>"};
      graph.stateNames = {"s"};
      graph.stateTypes = {"!tarsel.handle"};
      record.graphs.push_back(graph);
      record.storageTypes = {{"b", 3}, {"z", 5}, {"a", 3}};
      record.computeTypes = {"fp32", "fp16", "int8"};
      record.operationDistribution = {{"tarsel.add", 1}, {"tarsel.mul", 4}};
      return mlir::success();
    };
    metadata_ = table().program_metadata_create();
  }
  void TearDown() override {
    table().program_metadata_destroy(metadata_);
    compilerServices().readProgramMetadata = savedReader_;
    ContextFixture::TearDown();
  }
  decltype(CompilerServices::readProgramMetadata) savedReader_;
  quibc_bytecode_blob_t blobOf(const std::string &bytes) {
    stored_.push_back(std::make_unique<std::string>(bytes));
    quibc_bytecode_blob_t blob = table().bytecode_blob_create();
    table().bytecode_blob_set_buffer(blob, stored_.back()->data(), stored_.back()->size());
    return blob;
  }

  quibc_program_metadata_t metadata_ = nullptr;
  bool lastDetailed_ = false;
  std::vector<std::unique_ptr<std::string>> stored_;
};

TEST_F(ProgramMetadataTest, ANewRecordIsEmpty) {
  const quibc_function_table_t &t = table();
  EXPECT_EQ(t.get_version(metadata_), 0);
  EXPECT_EQ(t.get_graph_count(metadata_), 0u);
  EXPECT_EQ(t.get_storage_type_count(metadata_), 0u);
}

TEST_F(ProgramMetadataTest, BasicReadFillsGraphsOnly) {
  const quibc_function_table_t &t = table();
  quibc_bytecode_blob_t blob = blobOf("main");
  EXPECT_TRUE(t.read_program_metadata(context_, &blob, metadata_));
  EXPECT_EQ(blob, nullptr);
  EXPECT_FALSE(lastDetailed_);
  EXPECT_EQ(t.get_version(metadata_), 20260409);
  ASSERT_EQ(t.get_graph_count(metadata_), 1u);
  std::string text;
  t.get_name(metadata_, 0, &text, &storeString);
  EXPECT_EQ(text, "main");
  EXPECT_EQ(t.get_input_count(metadata_, 0), 2u);
  t.get_input_name(metadata_, 0, 1, &text, &storeString);
  EXPECT_EQ(text, "y");
  t.get_input_type(metadata_, 0, 1, &text, &storeString);
  EXPECT_EQ(text, "tensor<3xi8>");
  EXPECT_EQ(t.get_output_count(metadata_, 0), 1u);
  t.get_output_name(metadata_, 0, 0, &text, &storeString);
  EXPECT_EQ(text, "z");
  t.get_output_type(metadata_, 0, 0, &text, &storeString);
  EXPECT_EQ(text, "tensor<2xf32>");
  EXPECT_EQ(t.get_state_count(metadata_, 0), 1u);
  t.get_state_name(metadata_, 0, 0, &text, &storeString);
  EXPECT_EQ(text, "s");
  t.get_state_type(metadata_, 0, 0, &text, &storeString);
  EXPECT_EQ(text, "!tarsel.handle");
  EXPECT_EQ(t.get_storage_type_count(metadata_), 0u);
  EXPECT_EQ(t.get_compute_type_count(metadata_), 0u);
  EXPECT_EQ(t.get_operation_count(metadata_), 0u);
}

TEST_F(ProgramMetadataTest, DetailedReadSortsTheDetails) {
  const quibc_function_table_t &t = table();
  quibc_bytecode_blob_t blob = blobOf("main");
  t.read_detailed_program_metadata(context_, &blob, metadata_);
  EXPECT_TRUE(lastDetailed_);
  ASSERT_EQ(t.get_storage_type_count(metadata_), 3u);
  std::vector<CountedEntry> storage;
  for (uint64_t i = 0; i < 3; ++i) {
    CountedEntry entry;
    t.get_storage_type(metadata_, i, &entry, &storeCounted);
    storage.push_back(entry);
  }
  EXPECT_EQ(storage, (std::vector<CountedEntry>{{"z", 5}, {"a", 3}, {"b", 3}}));
  std::string text;
  t.get_compute_type(metadata_, 0, &text, &storeString);
  EXPECT_EQ(text, "fp16");
  CountedEntry operation;
  t.get_operation(metadata_, 0, &operation, &storeCounted);
  EXPECT_EQ(operation, (CountedEntry{"tarsel.mul", 4}));
}

TEST_F(ProgramMetadataTest, AFailedReadKeepsTheRecordAndConsumesTheBlob) {
  const quibc_function_table_t &t = table();
  quibc_bytecode_blob_t blob = blobOf("first");
  t.read_program_metadata(context_, &blob, metadata_);
  blob = blobOf("fail");
  EXPECT_FALSE(t.read_detailed_program_metadata(context_, &blob, metadata_));
  EXPECT_EQ(blob, nullptr);
  std::string text;
  t.get_name(metadata_, 0, &text, &storeString);
  EXPECT_EQ(text, "first");
  // A second successful read replaces the first.
  blob = blobOf("second");
  t.read_program_metadata(context_, &blob, metadata_);
  EXPECT_EQ(t.get_graph_count(metadata_), 1u);
  t.get_name(metadata_, 0, &text, &storeString);
  EXPECT_EQ(text, "second");
}

TEST(ProgramMetadataWithoutReaderTest, TheReadFailsWithADiagnostic) {
  const quibc_function_table_t &t = table();
  quibc_context_t context = t.context_create();
  quibc_program_metadata_t metadata = t.program_metadata_create();
  quibc_bytecode_blob_t blob = t.bytecode_blob_create();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(t.read_program_metadata(context, &blob, metadata));
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("the metadata reader has not been built yet"), std::string::npos);
  EXPECT_EQ(blob, nullptr);
  EXPECT_EQ(t.get_graph_count(metadata), 0u);
  t.program_metadata_destroy(metadata);
  t.context_destroy(&context);
}

using ProgramMetadataDeathTest = ProgramMetadataTest;

TEST_F(ProgramMetadataDeathTest, IndexesOutOfRangeEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const quibc_function_table_t &t = table();
  quibc_bytecode_blob_t blob = blobOf("main");
  t.read_detailed_program_metadata(context_, &blob, metadata_);
  std::string text;
  CountedEntry entry;
  EXPECT_DEATH(t.get_name(metadata_, 1, &text, &storeString),
               "Graph index out of bounds in get_name");
  EXPECT_DEATH(t.get_input_count(metadata_, 1), "Graph index out of bounds in get_input_count");
  EXPECT_DEATH(t.get_input_name(metadata_, 0, 2, &text, &storeString),
               "Input index out of bounds in get_input_name");
  EXPECT_DEATH(t.get_output_type(metadata_, 0, 1, &text, &storeString),
               "Output index out of bounds in get_output_type");
  EXPECT_DEATH(t.get_state_name(metadata_, 3, 0, &text, &storeString),
               "Graph index out of bounds in get_state_name");
  EXPECT_DEATH(t.get_storage_type(metadata_, 3, &entry, &storeCounted),
               "Storage type index out of bounds in get_storage_type");
  EXPECT_DEATH(t.get_compute_type(metadata_, 3, &text, &storeString),
               "Compute type index out of bounds in get_compute_type");
  EXPECT_DEATH(t.get_operation(metadata_, 2, &entry, &storeCounted),
               "Operation index out of bounds in get_operation");
}

} // namespace
