#pragma once
// _NDArray: arrays across the boundary. Built from a DLPack producer or a
// NumPy 2 array of one of the narrow machine-learning dtypes (always
// copying), allocated from an NDArrayDescriptor, read back through the
// read-only buffer protocol or exported as a DLPack copy.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselRuntime/Arrays/NDArray.h"

#include <memory>
#include <optional>
#include <utility>

namespace TarselPython {

/// The shared, mutable holder of the runtime array inside an _NDArray.
class NDArrayWrapper {
public:
  explicit NDArrayWrapper(TarselRuntime::NDArray ndArray) : ndArray(std::move(ndArray)) {}
  TarselRuntime::NDArray ndArray;
};

struct PythonNDArray {
  static constexpr const char *pythonTypeName = "_NDArray";
  static constexpr const char *pythonModuleName = moduleName;

  std::shared_ptr<NDArrayWrapper> inner;

  /// "[2, 3], float32".
  std::string description() const;
};

/// The DLPack (type code, bits) an array of `scalarType` is exported as.
std::optional<std::pair<uint8_t, uint8_t>> dlpackDataType(TarselRuntime::ScalarType scalarType);
/// The scalar type of a DLPack (type code, bits) pair accepted on import.
std::optional<TarselRuntime::ScalarType> scalarTypeOfDLPack(uint8_t code, uint8_t bits);

} // namespace TarselPython
