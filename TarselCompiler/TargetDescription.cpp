#include "TarselCompiler/TargetDescription.h"

#include <array>

namespace TarselCompiler::Compiler {

namespace {
constexpr std::array<std::string_view, 3> rawValues = {"full", "partial", "finalized"};
} // namespace

std::string_view rawValue(CompilationType type) noexcept { return rawValues[static_cast<size_t>(type)]; }

std::optional<CompilationType> compilationTypeFromRawValue(std::string_view text) noexcept {
  for (size_t index = 0; index < rawValues.size(); ++index)
    if (rawValues[index] == text)
      return static_cast<CompilationType>(index);
  return std::nullopt;
}

} // namespace TarselCompiler::Compiler
