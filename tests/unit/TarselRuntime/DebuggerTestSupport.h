#pragma once
// Shared by the debugger tests: puts the process-wide debugger back as it
// was at start (inactive, no breakpoints, no stopping-point handlers, the
// delegates-only switch on) when a test ends, however it ends.

#include "TarselRuntime/Debugging/Debugger.h"
#include "TarselRuntime/Debugging/InferValueWrapper.h"
#include "TarselRuntime/Execution/DebuggerState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TarselRuntimeTests {

/// A file location without an end.
inline TarselRuntime::FileLocation fileLocation(std::string fileName, int64_t line, int64_t column) {
  TarselRuntime::FileLocation location;
  location.fileName = std::move(fileName);
  location.line = line;
  location.column = column;
  return location;
}

/// The debug description of a call.
inline TarselRuntime::KernelDescriptor::DebugInfo callDebugInfo(std::vector<TarselRuntime::FileLocation> locations,
                                                                std::string name, uint64_t zulkId) {
  TarselRuntime::KernelDescriptor::DebugInfo info;
  info.zulkId = zulkId;
  info.sourceLocations = std::move(locations);
  info.name = std::move(name);
  return info;
}

struct DebuggerReset {
  DebuggerReset() { reset(); }
  ~DebuggerReset() { reset(); }
  DebuggerReset(const DebuggerReset &) = delete;
  DebuggerReset &operator=(const DebuggerReset &) = delete;

  static void reset() {
    TarselRuntime::setDebuggerState(TarselRuntime::DebuggerState::inactive);
    TarselRuntime::Debugger::clearBreakpoints();
    TarselRuntime::Debugger::setDidLogOutputHandler({});
    TarselRuntime::Debugger::useIntermediateLoggerForDelegatesOnly().store(true);
    TarselRuntime::InferValueWrapper::setHandlers({}, {});
  }
};

} // namespace TarselRuntimeTests
