#include "ProgramMetadata.h"

#include <algorithm>

namespace mlir::quibc {
namespace {

void sortByCount(std::vector<std::pair<std::string, int64_t>> &entries) {
  std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
    if (a.second != b.second)
      return a.second > b.second;
    return a.first < b.first;
  });
}

} // namespace

void ProgramMetadataRecord::sortDetails() {
  sortByCount(storageTypes);
  sortByCount(operationDistribution);
  std::sort(computeTypes.begin(), computeTypes.end());
}

} // namespace mlir::quibc
