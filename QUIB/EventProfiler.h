#pragma once
// The engine's event listener: the runtime's profiler value over the
// engine's log events. A callback's exception reaches whoever called it.

#include "QUIB/LogEvent.h"

#include "TarselCommon/Profiler.h"

namespace QUIB {

using EventProfiler = TarselCommon::BasicProfiler<LogEvent>;

} // namespace QUIB

extern template class TarselCommon::BasicProfiler<QUIB::LogEvent>;
