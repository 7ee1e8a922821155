#pragma once
// The DLPack 1.1 exchange structures, as the convention lays them out, and
// the capsule names of its Python protocol.

#include <cstdint>

namespace PythonBridge {

namespace DLPackNames {
inline constexpr const char *capsule = "dltensor";
inline constexpr const char *versionedCapsule = "dltensor_versioned";
inline constexpr const char *usedCapsule = "used_dltensor";
inline constexpr const char *versionedUsedCapsule = "used_dltensor_versioned";
} // namespace DLPackNames

inline constexpr int32_t dlpackCPUDevice = 1;
inline constexpr uint64_t dlpackFlagReadOnly = 1ULL << 0;
inline constexpr uint64_t dlpackFlagIsCopied = 1ULL << 1;

struct DLPackVersion {
  uint32_t major;
  uint32_t minor;
};

struct DLDevice {
  int32_t device_type;
  int32_t device_id;
};

struct DLDataType {
  uint8_t code;
  uint8_t bits;
  uint16_t lanes;
};

struct DLTensor {
  void *data;
  DLDevice device;
  int32_t ndim;
  DLDataType dtype;
  int64_t *shape;
  int64_t *strides;
  uint64_t byte_offset;
};

struct DLManagedTensor {
  DLTensor dl_tensor;
  void *manager_ctx;
  void (*deleter)(DLManagedTensor *self);
};

struct DLManagedTensorVersioned {
  DLPackVersion version;
  void *manager_ctx;
  void (*deleter)(DLManagedTensorVersioned *self);
  uint64_t flags;
  DLTensor dl_tensor;
};

static_assert(sizeof(DLTensor) == 48);
static_assert(sizeof(DLManagedTensor) == 64);
static_assert(sizeof(DLManagedTensorVersioned) == 80);

} // namespace PythonBridge
