#include "TarselRuntime/Model/ModelDebugInfo.h"

#include "TarselRuntime/Program/DebugInfoReader.h"
#include "tests/support/BuiltFile.h"
#include "tests/support/DebugInfoFileBuilder.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include "TarselCommon/JSONCoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using TarselRuntime::DebugInfoReaderError;
using TarselRuntime::FileLocation;
using TarselRuntime::KernelDescriptor;
using TarselRuntime::Metadata;
using TarselRuntime::ModelDebugInfoRecord;
using TarselRuntime::modelDebugInfos;
using TarselRuntime::Zulk::Program;
using TarselTestSupport::DebugInfoFileBuilder;
using TarselTestSupport::ProgramFileBuilder;
using TarselTestSupport::TemporaryDirectory;

namespace {

/// A package directory with a program file and the given extra files.
struct Package {
  TemporaryDirectory directory;

  Package() { ProgramFileBuilder().build().writeTo(directory.pathOf("main.zulk")); }
  Program load() const { return Program::load(directory.path()); }
};

/// A debug-info file listing operation 12 at b.py:1:2 and operation 7 (twice)
/// at a.py:5:6 fused with a.py:20:2, tagged "x".
TarselTestSupport::BuiltFile twoOperations() {
  DebugInfoFileBuilder b;
  b.addFile("unused.py"); // file 0 reads as "no file"
  const uint32_t a = b.addFile("a.py");
  const uint32_t other = b.addFile("b.py");
  b.addOperation(12, b.addLocation({.file = other, .startLine = 1, .startColumn = 2}));
  const uint32_t part = b.addLocation({.file = a, .startLine = 20, .startColumn = 2});
  const uint32_t seven = b.addLocation({.file = a,
                                        .startLine = 5,
                                        .startColumn = 6,
                                        .fusedWith = {part},
                                        .metadata = {b.metadata("tag", b.stringValue("x"))}});
  b.addOperation(7, seven);
  b.addOperation(7, seven);
  return b.build();
}

FileLocation at(std::string file, int64_t line, int64_t column) {
  return FileLocation{std::move(file), line, column, std::nullopt, std::nullopt};
}

TEST(ModelDebugInfo, EachFileGivesOneRecordWithOneEntryPerOperation) {
  Package package;
  twoOperations().writeTo(package.directory.pathOf("ops.debuginfo"));
  DebugInfoFileBuilder delegate("delegate-7");
  delegate.addFile("unused.py");
  delegate.addOperation(3, delegate.addLocation({.file = delegate.addFile("d.py"), .startLine = 4}));
  delegate.build().writeTo(package.directory.pathOf("z.dbgi"));

  const std::vector<ModelDebugInfoRecord> records = modelDebugInfos(package.load());
  ASSERT_EQ(records.size(), 2u);

  EXPECT_EQ(records[0].identifier, "zulk_op_id");
  const std::vector<KernelDescriptor::DebugInfo> expected = {
      {7, {at("a.py", 5, 6), at("a.py", 20, 2)}, "zulk_7", {Metadata{"tag", Metadata::Value::string("x")}}},
      {12, {at("b.py", 1, 2)}, "zulk_12", {}},
  };
  EXPECT_EQ(records[0].operations, expected);

  EXPECT_EQ(records[1].identifier, "delegate-7");
  EXPECT_EQ(records[1].operations,
            (std::vector<KernelDescriptor::DebugInfo>{{3, {at("d.py", 4, 0)}, "zulk_3", {}}}));
}

TEST(ModelDebugInfo, AProgramWithoutPackageOrDebugFilesHasNoRecords) {
  const Program inMemory = TarselRuntimeTests::programFromBuiltFile(ProgramFileBuilder().build());
  EXPECT_TRUE(modelDebugInfos(inMemory).empty());

  Package package;
  std::ofstream(package.directory.pathOf("notes.txt")) << "not debug info";
  EXPECT_TRUE(modelDebugInfos(package.load()).empty());
}

TEST(ModelDebugInfo, AnOperationWithoutALocationEndsTheWholeRead) {
  Package package;
  twoOperations().writeTo(package.directory.pathOf("a.debuginfo"));
  DebugInfoFileBuilder broken;
  broken.addOperation(9, 99);
  broken.build().writeTo(package.directory.pathOf("b.debuginfo"));
  const Program program = package.load();
  try {
    modelDebugInfos(program);
    ADD_FAILURE() << "the missing location was not reported";
  } catch (const DebugInfoReaderError &error) {
    EXPECT_EQ(error.errorCase(), DebugInfoReaderError::Case::locationNotFound);
    EXPECT_EQ(error.opId(), 9u);
  }
}

TEST(ModelDebugInfo, AFileThatCannotBeReadEndsTheWholeRead) {
  Package package;
  std::ofstream(package.directory.pathOf("short.dbginfo")) << "too short";
  const Program program = package.load();
  try {
    modelDebugInfos(program);
    ADD_FAILURE() << "the short file was accepted";
  } catch (const DebugInfoReaderError &error) {
    EXPECT_EQ(error.errorCase(), DebugInfoReaderError::Case::failedToCreateReader);
    EXPECT_EQ(error.path(), package.directory.pathOf("short.dbginfo"));
  }
}

TEST(ModelDebugInfo, TheJSONFormHasTheIdentifierThenTheOperations) {
  const ModelDebugInfoRecord record{"zulk_op_id", {{7, {at("a.py", 5, 6)}, "zulk_7", {}}}};
  const std::string text = TarselCommon::formatJSON(toJSON(record));
  EXPECT_EQ(text.rfind("{\"identifier\":\"zulk_op_id\",\"operations\":[{", 0), 0u) << text;

  const llvm::json::Value parsed = TarselCommon::parseJSONText(text);
  const llvm::json::Object &object = *parsed.getAsObject();
  EXPECT_EQ(object.size(), 2u);
  const llvm::json::Array &operations = *object.getArray("operations");
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_EQ(KernelDescriptor::DebugInfo::fromJSON(operations[0]), record.operations[0]);

  const std::string list = TarselCommon::formatJSON(toJSON(std::vector<ModelDebugInfoRecord>{record}));
  EXPECT_EQ(list, "[" + text + "]");
}

} // namespace
