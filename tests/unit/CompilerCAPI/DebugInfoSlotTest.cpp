// `module_write_debuginfo` writes the debug-info file to the caller's path
// through the installed writer, replacing a file only when the write
// completes.
#include "CompilerCAPITestSupport.h"

#include "schemas/DebugInfoFileHeader.h"
#include "schemas/debuginfo_generated.h"

#include "llvm/Support/FileSystem.h"

using namespace capitest;

namespace {

const std::string kModule = R"(
func.func @main() {
  "func.return"() {zulk_op_id = 1 : ui32, tile_id = 9 : ui32} : () -> () loc(#aicode.debuginfo.location_v1<src = <file = <filename = "a.py", directory = "", sha256Sum = "">, startLine = 3, startColumn = 1, endLine = 0, endColumn = 0>, scope = unit>)
}
)";

/// The op ids and the attribute name of a written file.
struct Written {
  std::vector<uint32_t> opIds;
  std::string attribute;
};

std::optional<Written> decode(const std::string &file) {
  if (file.size() <= TarselSchemas::debugInfoFileHeaderSize || file.compare(0, 4, "dbgi") != 0)
    return std::nullopt;
  auto *buffer = reinterpret_cast<const uint8_t *>(file.data()) + TarselSchemas::debugInfoFileHeaderSize;
  flatbuffers::Verifier verifier(buffer, file.size() - TarselSchemas::debugInfoFileHeaderSize);
  if (!DEBUGINFO_FB::VerifyDEBUGINFO_FB_DebugInfoTablesBuffer(verifier))
    return std::nullopt;
  const auto *tables = DEBUGINFO_FB::GetDEBUGINFO_FB_DebugInfoTables(buffer);
  Written written;
  written.attribute = tables->version()->opIdAttribute()->str();
  if (tables->operations())
    for (const auto *entry : *tables->operations())
      written.opIds.push_back(entry->opId());
  return written;
}

class DebugInfoSlotTest : public ContextFixture {};

TEST_F(DebugInfoSlotTest, WritesToTheCallersPathWithTheNamedAttribute) {
  quibc_module_t module = parse(kModule);
  ASSERT_NE(module, nullptr);
  ScratchDirectory directory;
  std::string path = directory.file("main.dbginfo");
  // Without a name the program attribute is used.
  ASSERT_TRUE(table().module_write_debuginfo(module, path.data(), path.size(), nullptr, 0));
  std::optional<Written> written = decode(readFile(path).value_or(""));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->opIds, std::vector<uint32_t>{1});
  EXPECT_EQ(written->attribute, "zulk_op_id");

  ASSERT_TRUE(table().module_write_debuginfo(module, path.data(), path.size(), "tile_id", 7));
  written = decode(readFile(path).value_or(""));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->opIds, std::vector<uint32_t>{9});
  EXPECT_EQ(written->attribute, "tile_id");
}

TEST_F(DebugInfoSlotTest, AWriteThatCannotCompleteLeavesNoFile) {
  quibc_module_t module = parse(kModule);
  ASSERT_NE(module, nullptr);
  ScratchDirectory directory;
  ::testing::internal::CaptureStderr();
  std::string missing = directory.file("no/such/dir/main.dbginfo");
  EXPECT_FALSE(table().module_write_debuginfo(module, missing.data(), missing.size(), nullptr, 0));
  EXPECT_FALSE(llvm::sys::fs::exists(missing));
  if (llvm::sys::fs::exists("/dev/full")) {
    std::string full = "/dev/full";
    EXPECT_FALSE(table().module_write_debuginfo(module, full.data(), full.size(), nullptr, 0));
  }
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("error:"), std::string::npos) << errors;
  // Nothing but the scratch directory's own entries remains.
  std::error_code error;
  for (llvm::sys::fs::directory_iterator entry(directory.path(), error), end; !error && entry != end;
       entry.increment(error))
    ADD_FAILURE() << "left behind: " << entry->path();
}

} // namespace
