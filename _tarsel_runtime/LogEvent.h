#pragma once
// LogEvent: the read-only Python view of one runtime log event.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselCommon/LogEvent.h"

namespace TarselPython {

struct PythonLogEvent {
  static constexpr const char *pythonTypeName = "LogEvent";
  static constexpr const char *pythonModuleName = moduleName;

  TarselCommon::LogEvent inner;

  /// Six lines: ID, Phase, Data, Timestamp, Metadata, CompileIds. Needs the
  /// interpreter lock (the metadata is shown as a Python dict).
  std::string description() const;
};

/// A new dict of the event's metadata.
PythonBridge::PythonObject metadataObject(const TarselCommon::LogEvent::Metadata &metadata);

} // namespace TarselPython
