#pragma once
// Import through DLPack: a DLPackTensor takes the capsule a producer's
// __dlpack__ returns, checks it, and hands the tensor back to the producer
// (through its deleter) exactly once, when the DLPackTensor goes.

#include "PythonBridge/Capsule.h"
#include "PythonBridge/DLPack.h"
#include "PythonBridge/PythonError.h"
#include "PythonBridge/Tensor.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace PythonBridge {

class DLPackTensor {
public:
  /// Obtains and checks a capsule from `object`. Throws TypeError "Argument
  /// must conform to the DLPack protocol.", RuntimeError "Unsupported device
  /// in DLTensor.", "Unsupported DLPack version <major>.<minor>" or
  /// "Unsupported lanes in DLTensor dtype.".
  explicit DLPackTensor(const PythonObject &object);
  ~DLPackTensor();
  DLPackTensor(const DLPackTensor &) = delete;
  DLPackTensor &operator=(const DLPackTensor &) = delete;

  const DLTensor &tensor() const;
  bool readOnly() const;
  int64_t rank() const { return tensor().ndim; }
  /// The dimensions; BufferError when the capsule breaks DLPack's rules
  /// (negative rank, missing shape), ValueError for a negative dimension.
  std::vector<int64_t> shape() const;
  /// The strides in elements, or none for a compact row-major tensor.
  std::optional<std::vector<int64_t>> strides() const;
  /// Bytes of the elements: (product of the shape × bits × lanes + 7) / 8;
  /// ValueError when that overflows.
  int64_t size() const;
  Tensor::DataType dataType() const { return {tensor().dtype.code}; }
  int bitWidth() const { return tensor().dtype.bits; }
  int lanes() const { return tensor().dtype.lanes; }
  /// The element bytes from data plus byte offset, or none without data.
  std::optional<std::span<const std::byte>> data() const;

  DLManagedTensor *managed() const;
  DLManagedTensorVersioned *managedVersioned() const;
  const Capsule &capsule() const { return capsule_; }

private:
  Capsule capsule_;
};

} // namespace PythonBridge
