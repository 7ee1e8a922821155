#pragma once
// The engine's program-metadata record: the driver's record without state
// lists, filled by the engine's metadata readers.

#include "TarselCompiler/ProgramMetadata.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace QUIB {

struct ProgramMetadata {
  using Feature = TarselCompiler::ProgramMetadata::Feature;
  struct GraphDescription {
    std::string name;
    std::vector<Feature> inputs;
    std::vector<Feature> outputs;
    friend bool operator==(const GraphDescription &, const GraphDescription &) = default;
  };

  int64_t version = 0;
  std::vector<GraphDescription> graphDescriptions;
  std::vector<std::pair<std::string, int64_t>> storageTypes;
  std::vector<std::string> computeTypes;
  std::vector<std::pair<std::string, int64_t>> operationDistribution;
};

namespace Compiler::Module {
/// Read through the compiler's function table; the states of graphs are not
/// asked for. Throw TarselCompiler::Compiler::Errors::invalidValue when the
/// library cannot read the bytes.
ProgramMetadata readMetadata(std::span<const std::byte> bytes);
ProgramMetadata readDetailedMetadata(std::span<const std::byte> bytes);
} // namespace Compiler::Module

} // namespace QUIB
