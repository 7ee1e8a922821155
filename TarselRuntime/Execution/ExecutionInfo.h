#pragma once
// ExecutionInfo: what every run of an executable's functions sees: the
// loaded programs (the executable's own program first, then its
// dependencies' in the order given), the profiler, the intermediate logger,
// the debug-info readers, and the activities that profiling events are
// grouped under. A frame's program index and a call table's program index
// both index `programs`.
//
// The value is shared read-only by the phases and copied into the tasks of
// asynchronous function calls; copies share the programs and readers.

#include "TarselRuntime/Program/DebugInfoReader.h"
#include "TarselRuntime/Program/IntermediateLogger.h"
#include "TarselRuntime/Program/Location.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/Profiler.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TarselRuntime {

struct ExecutionInfo {
  std::vector<std::shared_ptr<const Zulk::Program>> programs;
  TarselCommon::Profiler profiler;
  IntermediateLogger intermediateLogger;
  /// Empty unless the debugger was active when the executable was built.
  std::vector<std::shared_ptr<DebugInfoReader>> debugInfoReaders;
  /// The lifecycle activity of the loaded function; every phase activity is
  /// its child.
  TarselCommon::ActivityIdentifier loadedZulkModelActivity = TarselCommon::ActivityIdentifier::noActivity();
  /// The activity of the running phase; no activity while profiling is off.
  TarselCommon::ActivityIdentifier memberFunctionActivity = TarselCommon::ActivityIdentifier::noActivity();

  /// Program `index`. An index outside `programs` throws
  /// ProgramFileError::malformed.
  const Zulk::Program &program(uint32_t index) const;
  const std::shared_ptr<const Zulk::Program> &programReference(uint32_t index) const;

  /// The source location of `operation`, an operation of program
  /// `programIndex`: from the first debug-info reader that knows its
  /// identifier, else from the program itself. Never fails.
  Location operationLocation(uint32_t programIndex, const QUIB_FB::QUIB_FB_Operation &operation) const;
};

} // namespace TarselRuntime
