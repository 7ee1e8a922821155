#pragma once
// What the engine requires of an array: element type, shape, per-dimension
// alignments, interleave factors, dimension ordering and where it is stored.

#include "QUIB/ScalarType.h"

#include <cstdint>
#include <vector>

namespace QUIB {

/// Where an array's elements live.
enum class StorageKind : uint8_t { bytes };

struct TensorRequirements {
  ScalarType scalarType = ScalarType::float32;
  std::vector<int64_t> shape;
  /// Empty, or one more entry than the shape.
  std::vector<int64_t> alignments;
  std::vector<int64_t> interleave;
  std::vector<int64_t> ordering;
  StorageKind storageKind = StorageKind::bytes;

  friend bool operator==(const TensorRequirements &, const TensorRequirements &) = default;
};

} // namespace QUIB
