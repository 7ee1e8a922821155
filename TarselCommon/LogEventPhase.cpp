#include "TarselCommon/LogEventPhase.h"

namespace TarselCommon {

namespace {
constexpr std::array<std::string_view, 3> phaseNames = {"load", "compile", "inference"};
} // namespace

std::string_view description(LogEventPhase phase) {
  return phaseNames[static_cast<size_t>(phase)];
}

llvm::json::Value toJSON(LogEventPhase phase) { return jsonEnumerationCase(description(phase)); }

LogEventPhase logEventPhaseFromJSON(const llvm::json::Value &value, const CodingPath &path) {
  return allLogEventPhases[readEnumerationCase(value, path, phaseNames).index];
}

} // namespace TarselCommon
