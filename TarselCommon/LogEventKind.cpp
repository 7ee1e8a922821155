#include "TarselCommon/LogEventKind.h"

namespace TarselCommon {

namespace {
constexpr std::array<std::string_view, 3> kindNames = {"runtime", "memory", "info"};
} // namespace

std::string_view description(LogEventKind kind) { return kindNames[static_cast<size_t>(kind)]; }

llvm::json::Value toJSON(LogEventKind kind) { return jsonEnumerationCase(description(kind)); }

LogEventKind logEventKindFromJSON(const llvm::json::Value &value, const CodingPath &path) {
  return allLogEventKinds[readEnumerationCase(value, path, kindNames).index];
}

} // namespace TarselCommon
