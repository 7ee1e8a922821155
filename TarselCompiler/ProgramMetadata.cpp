#include "TarselCompiler/ProgramMetadata.h"

#include "TarselCompiler/ModuleIO.h"

namespace TarselCompiler {

std::optional<ProgramMetadata::CompatibilityVersion>
ProgramMetadata::compatibilityVersionFromRawValue(int rawValue) noexcept {
  if (rawValue == static_cast<int>(CompatibilityVersion::v27))
    return CompatibilityVersion::v27;
  return std::nullopt;
}

std::pair<int64_t, int64_t> ProgramMetadata::range(CompatibilityVersion) noexcept { return {20250410, 20260409}; }

std::optional<ProgramMetadata::CompatibilityVersion>
ProgramMetadata::compatibilityVersion(int64_t latestDialectVersion) const noexcept {
  auto [first, last] = range(CompatibilityVersion::v27);
  if (version >= first && version <= last && version <= latestDialectVersion)
    return CompatibilityVersion::v27;
  return std::nullopt;
}

std::optional<ProgramMetadata::CompatibilityVersion> ProgramMetadata::compatibilityVersion() const {
  return compatibilityVersion(Compiler::latestDialectVersion());
}

} // namespace TarselCompiler
