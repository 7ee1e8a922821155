#pragma once
// The phase a producer was in when it reported a log event.

#include "TarselCommon/JSONCoding.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace TarselCommon {

enum class LogEventPhase : uint8_t { load = 0, compile = 1, inference = 2 };

inline constexpr std::array<LogEventPhase, 3> allLogEventPhases = {
    LogEventPhase::load, LogEventPhase::compile, LogEventPhase::inference};

/// "load", "compile" or "inference"; also the case name of the JSON form.
std::string_view description(LogEventPhase phase);

/// {"<case>": {}}.
llvm::json::Value toJSON(LogEventPhase phase);
LogEventPhase logEventPhaseFromJSON(const llvm::json::Value &value, const CodingPath &path = {});

} // namespace TarselCommon
