#pragma once
// One log event of the runtime and the compiler driver. An immutable value;
// copies share nothing.

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/BasicLogEvent.h"
#include "TarselCommon/CompileIdentifiers.h"
#include "TarselCommon/JSONCoding.h"
#include "TarselCommon/LogEventData.h"
#include "TarselCommon/LogEventKind.h"
#include "TarselCommon/LogEventPhase.h"

namespace TarselCommon {

using LogEvent = BasicLogEvent<CompileIdentifiers, LogEventData>;
extern template class BasicLogEvent<CompileIdentifiers, LogEventData>;

} // namespace TarselCommon
