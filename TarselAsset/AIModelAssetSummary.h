#pragma once
// What a package's program looks like without loading it: its functions
// with their inputs, states and outputs, its storage and compute types, its
// operation counts and the compatibility version it needs. Built from the
// program metadata the compiler reports for the program bytecode.

#include "TarselAsset/AIModelAssetMetadata.h"

#include <cstddef>
#include <cstdint>
#include <compare>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TarselAsset {

class CompatibilityVersion {
public:
  constexpr CompatibilityVersion(int64_t major, int64_t minor) : major(major), minor(minor) {}

  static const CompatibilityVersion v27;
  static std::vector<CompatibilityVersion> allCases() { return {v27}; }

  /// "<major>.<minor>" from text split at every "." with empty pieces
  /// dropped: one piece gives minor 0, two give both, others nothing. Each
  /// piece is an optional sign and decimal digits within 64 signed bits.
  static std::optional<CompatibilityVersion> fromText(std::string_view text);
  /// "<major>.<minor>" in decimal.
  std::string description() const;

  int64_t major;
  int64_t minor;

  friend constexpr bool operator==(const CompatibilityVersion &, const CompatibilityVersion &) = default;
  friend constexpr auto operator<=>(const CompatibilityVersion &, const CompatibilityVersion &) = default;
};

inline constexpr CompatibilityVersion CompatibilityVersion::v27{27, 0};

struct ValueDescriptor {
  std::string name;
  std::string typeName;
  std::string description;
  friend bool operator==(const ValueDescriptor &, const ValueDescriptor &) = default;
};

struct FunctionDescriptor {
  std::string name;
  std::vector<ValueDescriptor> inputs;
  std::vector<ValueDescriptor> states;
  std::vector<ValueDescriptor> outputs;
  friend bool operator==(const FunctionDescriptor &, const FunctionDescriptor &) = default;
};

struct Summary {
  struct StorageType {
    std::string typeName;
    int64_t count = 0;
    friend bool operator==(const StorageType &, const StorageType &) = default;
  };
  struct OperationCount {
    std::string operationName;
    int64_t count = 0;
    friend bool operator==(const OperationCount &, const OperationCount &) = default;
  };

  std::optional<CompatibilityVersion> compatibilityVersion;
  std::vector<FunctionDescriptor> functions;
  std::vector<StorageType> storageTypes;
  std::vector<std::string> computeTypes;
  std::vector<OperationCount> operationDistribution;
};

/// The three kinds of value a description override can name.
enum class ValueKind { inputs, states, outputs };
/// The kind word of metadata.json ("inputs", "states", "outputs"), or none.
std::optional<ValueKind> valueKindFromWord(std::string_view word);
std::string_view valueKindWord(ValueKind kind);

/// Builds the summary of program bytecode from its program metadata (the
/// detailed reading when `includingStatistics`). Errors of the metadata
/// reader pass through.
Summary makeSummary(std::span<const std::byte> programBytes, bool includingStatistics);

/// Sets the description of the first value named `valueName` of `kind` in
/// the first function named `functionName`; nothing when either is missing.
void applyDescriptionOverride(Summary &summary, ValueKind kind, std::string_view functionName,
                              std::string_view valueName, std::string description);
/// Applies every override under the three kind words; others are skipped.
void applyDescriptionOverrides(Summary &summary, const FunctionDescriptionOverrides &overrides);

/// Whether the first function named `functionName` has an input, state or
/// output named `valueName`.
bool containsValue(const std::vector<FunctionDescriptor> &functions, std::string_view valueName,
                   std::string_view functionName);

} // namespace TarselAsset
