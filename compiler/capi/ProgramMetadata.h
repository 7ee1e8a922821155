// Program metadata: the summary of a stored program read through the
// function table (version, graphs and their signatures, and in the detailed
// form the storage types, compute types and operation distribution).
#ifndef QUIBC_PROGRAMMETADATA_H
#define QUIBC_PROGRAMMETADATA_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mlir::quibc {

struct GraphDescriptionRecord {
  std::string name;
  std::vector<std::string> inputNames, inputTypes;
  std::vector<std::string> stateNames, stateTypes;
  std::vector<std::string> outputNames, outputTypes;
};

struct ProgramMetadataRecord {
  int64_t version = 0;
  std::vector<GraphDescriptionRecord> graphs;
  std::vector<std::pair<std::string, int64_t>> storageTypes;
  std::vector<std::string> computeTypes;
  std::vector<std::pair<std::string, int64_t>> operationDistribution;

  /// Orders storage types and operations by count, largest first (equal
  /// counts by name), and compute types by name.
  void sortDetails();
};

} // namespace mlir::quibc

#endif
