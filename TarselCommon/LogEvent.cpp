#include "TarselCommon/LogEvent.h"

namespace TarselCommon {

template class BasicLogEvent<CompileIdentifiers, LogEventData>;

} // namespace TarselCommon
