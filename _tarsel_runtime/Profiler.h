#pragma once
// Profiler: Python receives the runtime's profiling events. Constructed with
// up to three callables (single events, interval begins, interval ends);
// holds a runtime profiler whose callbacks call them with new LogEvent
// objects from whichever thread reports the event.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselCommon/Profiler.h"

#include <cstdint>
#include <limits>
#include <string>

namespace TarselPython {

struct PythonProfiler {
  static constexpr const char *pythonTypeName = "Profiler";
  static constexpr const char *pythonModuleName = moduleName;
  /// The interval id of a begin whose callable gave no usable identifier.
  static constexpr uint64_t noInterval = std::numeric_limits<uint64_t>::max();

  TarselCommon::Profiler inner;

  /// "Profiler(is_enabled=<bool>)".
  std::string description() const;
};

/// The runtime profiler over the three Python objects (each may be None):
/// enabled unless all three are None, runtime events only, no event buffers.
TarselCommon::Profiler makePythonProfiler(PythonBridge::PythonObject onLogEvent,
                                          PythonBridge::PythonObject onLogEventBegin,
                                          PythonBridge::PythonObject onLogEventEnd);

} // namespace TarselPython
