#pragma once
// Export of native memory through DLPack: a Tensor describes a block of
// bytes and its layout; makeCapsule turns it into a fresh "dltensor" or
// "dltensor_versioned" capsule, and createTensorObject into a `_DLTensor`
// object whose __dlpack__ makes such capsules on demand.

#include "PythonBridge/DLPack.h"
#include "PythonBridge/PythonModule.h"
#include "PythonBridge/PythonObject.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace PythonBridge {

class Capsule;

class Tensor {
public:
  struct DataType {
    uint8_t rawValue;
    static constexpr uint8_t intCode = 0, uintCode = 1, floatCode = 2, opaqueHandleCode = 3,
                             bfloat16Code = 4, complexCode = 5, booleanCode = 6;
  };
  /// Called once per capsule when its consumer releases it.
  using Deallocator = std::function<void(std::span<std::byte>)>;

  std::span<std::byte> data;
  Deallocator deallocator;
  std::vector<int64_t> shape;
  /// In elements; at least as many as `shape`.
  std::vector<int64_t> strides;
  DataType dataType{0};
  int bitWidth = 0;
  bool isUniquelyReferenced = false;

  /// A new capsule with its own managed record.
  Capsule makeCapsule(bool versioned) const;
  /// A new `_DLTensor` object of `module` boxing this tensor; the type joins
  /// the module on first use.
  PythonObject createTensorObject(const PythonModule &module) const;

  /// Text form of the boxed value.
  std::string description() const;
};

} // namespace PythonBridge
