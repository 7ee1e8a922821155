#pragma once
// A module's signature and statistics as the compiler's graph introspection
// reports them, and the range of dialect versions the system accepts.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TarselCompiler {

struct ProgramMetadata {
  struct Feature {
    std::string name;
    /// The compiler's printed type of the value.
    std::string typeDescription;
    friend bool operator==(const Feature &, const Feature &) = default;
  };

  struct GraphDescription {
    std::string name;
    std::vector<Feature> inputs;
    std::vector<Feature> states;
    std::vector<Feature> outputs;
    friend bool operator==(const GraphDescription &, const GraphDescription &) = default;
  };

  enum class CompatibilityVersion : int { v27 = 0 };

  static std::optional<CompatibilityVersion> compatibilityVersionFromRawValue(int rawValue) noexcept;
  /// The dialect versions of a compatibility version, both ends included.
  static std::pair<int64_t, int64_t> range(CompatibilityVersion version) noexcept;

  int64_t version = 0;
  std::vector<GraphDescription> graphDescriptions;
  std::vector<std::pair<std::string, int64_t>> storageTypes;
  std::vector<std::string> computeTypes;
  std::vector<std::pair<std::string, int64_t>> operationDistribution;

  /// v27 when `version` lies in its range and is not above the compiler's
  /// latest dialect version (asked for on every call); none otherwise.
  std::optional<CompatibilityVersion> compatibilityVersion() const;
  /// The same with the latest dialect version given.
  std::optional<CompatibilityVersion> compatibilityVersion(int64_t latestDialectVersion) const noexcept;
};

} // namespace TarselCompiler
