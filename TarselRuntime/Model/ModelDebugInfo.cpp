#include "TarselRuntime/Model/ModelDebugInfo.h"

#include "TarselRuntime/Program/DebugInfoReader.h"

#include "TarselCommon/JSONCoding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace TarselRuntime {

namespace {

ModelDebugInfoRecord readRecord(const DebugInfoReader &reader) {
  ModelDebugInfoRecord record;
  if (std::optional<std::string_view> identifier = reader.identifier())
    record.identifier = std::string(*identifier);

  // Identifiers listed more than once collapse into one entry; the first
  // listing gives its location, as in every other lookup of the file.
  std::map<uint32_t, uint32_t> locationOf;
  for (const DebugInfoReader::OperationEntry &entry : reader.operationEntries())
    locationOf.try_emplace(entry.opId, entry.locationIndex);

  record.operations.reserve(locationOf.size());
  for (const auto &[opId, locationIndex] : locationOf) {
    std::optional<DebugInfoReader::LocationRecord> entry = reader.locationRecord(locationIndex);
    if (!entry)
      throw DebugInfoReaderError::locationNotFound(opId);
    const Location location = reader.location(*entry);
    record.operations.push_back(KernelDescriptor::DebugInfo{
        opId, location.flattenedLocations(), "zulk_" + std::to_string(opId),
        location.collectNested()});
  }
  return record;
}

} // namespace

llvm::json::Value toJSON(const ModelDebugInfoRecord &record) {
  llvm::json::Array operations;
  operations.reserve(record.operations.size());
  for (const KernelDescriptor::DebugInfo &operation : record.operations)
    operations.push_back(toJSON(operation));
  return llvm::json::Object{
      {"identifier", TarselCommon::jsonString(record.identifier)},
      {"operations", std::move(operations)},
  };
}

llvm::json::Value toJSON(const std::vector<ModelDebugInfoRecord> &records) {
  llvm::json::Array array;
  array.reserve(records.size());
  for (const ModelDebugInfoRecord &record : records)
    array.push_back(toJSON(record));
  return array;
}

std::vector<ModelDebugInfoRecord> modelDebugInfos(const Zulk::Program &program) {
  const std::optional<std::string> &package = program.packageURL();
  if (!package)
    return {};
  std::vector<ModelDebugInfoRecord> records;
  for (const std::string &path : debugInfoFilePaths(*package)) {
    const DebugInfoReader reader(path);
    records.push_back(readRecord(reader));
  }
  return records;
}

} // namespace TarselRuntime
