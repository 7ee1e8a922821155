#pragma once
// The debug records of a model package: for each debug-info file beside the
// program, the file's identifier and, for every operation it lists, the
// operation's source locations and metadata. Tools map program operations
// back to model source with them.

#include "TarselRuntime/Kernel/LegacyKernelDescriptor.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <llvm/Support/JSON.h>

#include <string>
#include <vector>

namespace TarselRuntime {

struct ModelDebugInfoRecord {
  /// The file's identifier; empty when the file has none.
  std::string identifier;
  /// One entry per distinct operation identifier of the file, in ascending
  /// identifier order. Each is named "zulk_" + the identifier in decimal.
  std::vector<KernelDescriptor::DebugInfo> operations;

  friend bool operator==(const ModelDebugInfoRecord &, const ModelDebugInfoRecord &) = default;
};

/// {"identifier": "...", "operations": [...]}
llvm::json::Value toJSON(const ModelDebugInfoRecord &record);
/// The JSON array of the records, in order.
llvm::json::Value toJSON(const std::vector<ModelDebugInfoRecord> &records);

/// One record per debug-info file of the program's package directory, in
/// the order the files are found (see debugInfoFilePaths); none when the
/// program has no package directory. Every file is read afresh. Any error
/// of opening a file or building a location (DebugInfoReaderError,
/// ProgramFileError) ends the whole operation.
std::vector<ModelDebugInfoRecord> modelDebugInfos(const Zulk::Program &program);

} // namespace TarselRuntime
