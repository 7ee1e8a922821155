#pragma once
// The engine's public line log: the driver's log shape as a type of its
// own. It reads no environment variable.

#include "TarselCompiler/CompilerLog.h"

namespace QUIB {

struct EngineLogTag {};
using Log = TarselCompiler::BasicLog<EngineLogTag>;

} // namespace QUIB
