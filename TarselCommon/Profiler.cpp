#include "TarselCommon/Profiler.h"

namespace TarselCommon {

template class BasicProfiler<LogEvent>;

Profiler getProfiler(const std::optional<Profiler> &profiler) { return profiler ? *profiler : Profiler(); }

} // namespace TarselCommon
