#include "TarselRuntime/Arrays/NDArrayStorage.h"

#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace TarselRuntime {

namespace {
[[noreturn]] void fail(std::string message) { throw TarselError::invalidValue(std::move(message)); }
} // namespace

NDArraySharedStorageBox::~NDArraySharedStorageBox() {
  // The hook may take its own reference to the bytes (the pool keeps them for
  // reuse); only then are the hook and the box's reference released, so the
  // bytes' deallocator runs only when nobody kept them.
  if (onDeallocate_) {
    try {
      onDeallocate_(ReclaimState{NDArraySharedStorageBytes{ownedBytes_}});
    } catch (const std::exception &error) {
      Log::emit(std::string("Deallocation hook of an array storage box failed: ") + error.what(),
                Log::Severity::error);
    } catch (...) {
      Log::emit("Deallocation hook of an array storage box failed", Log::Severity::error);
    }
  }
  onDeallocate_ = nullptr;
  ownedBytes_.reset();
}

NDArraySharedStorage::NDArraySharedStorage(std::shared_ptr<Box> box, int64_t offset)
    : box_(std::move(box)), offset_(offset) {
  if (!box_)
    fail("Array storage needs a storage box.");
}

NDArraySharedStorage::NDArraySharedStorage(std::span<std::byte> bytes,
                                           SharedMutableBytes::Deallocator deallocator) {
  SharedMutableBytes::Buffer buffer;
  if (bytes.data()) {
    buffer.start = bytes.data();
    buffer.end = bytes.data() + bytes.size();
  }
  box_ = Box::make(SharedMutableBytes::make(buffer, std::move(deallocator)));
}

NDArraySharedStorage NDArraySharedStorage::readOnly(SharedBytes bytes) {
  auto *start = const_cast<std::byte *>(bytes.data());
  SharedMutableBytes::Buffer buffer{start, start ? start + bytes.count() : nullptr};
  auto owned = SharedMutableBytes::make(buffer, [keepAlive = std::move(bytes)](SharedMutableBytes::Buffer) {});
  std::shared_ptr<Box> box = Box::make(std::move(owned));
  box->markReadOnly();
  return NDArraySharedStorage(std::move(box), 0);
}

NDArraySharedStorage::NDArraySharedStorage(const NDArrayDescriptor &requirements) {
  if (requirements.hasDynamicShape())
    fail("Cannot create NDArray.Storage from unresolved NDArrayDescriptor");
  box_ = Box::make(requireCPUBuffer(requirements.minimumByteCount(), requirements.scalarType()));
}

NDArraySharedStorage NDArraySharedStorage::allocate(int64_t byteCount, ScalarType scalarType) {
  return NDArraySharedStorage(Box::make(requireCPUBuffer(byteCount, scalarType)), 0);
}

int64_t NDArraySharedStorage::availableByteCount() const {
  const int64_t size = box_ ? box_->bufferSize() : 0;
  return checkedSub(size, offset_);
}

SharedMutableBytes::Buffer NDArraySharedStorage::bytesFromOffset() const {
  std::byte *start = baseAddress();
  const int64_t size = box_ ? box_->bufferSize() : 0;
  if (offset_ < 0 || offset_ > size)
    fail("Storage offset " + std::to_string(offset_) + " lies outside the buffer of " +
         std::to_string(size) + " bytes.");
  if (!start)
    return {};
  return {start + offset_, start + size};
}

std::string cpuBufferFailureMessage(int64_t byteCount, ScalarType scalarType) {
  return "Failed to allocate CPU buffer for tensor<" + std::string(TarselNumerics::name(scalarType)) +
         "> (requested " + std::to_string(byteCount) + " bytes)";
}

std::byte *allocateHeapMemory(int64_t byteCount) {
  if (byteCount < 0)
    fail("Cannot allocate a negative number of bytes: " + std::to_string(byteCount));
  // A request of 0 bytes still takes a (unique) block, so that only a real
  // refusal of the heap comes back as null. calloc clears reused heap memory
  // and takes large blocks as fresh zero pages that it leaves untouched.
  void *block = std::calloc(std::max<std::size_t>(static_cast<std::size_t>(byteCount), 1), 1);
  if (!block) {
    const int savedErrno = errno;
    const std::string text = "Failed to allocate " + std::to_string(byteCount) +
                             " bytes of virtual memory";
    Log::emit(text, Log::Severity::error);
    const std::string line = text + ": " + std::strerror(savedErrno) + "\n";
    Log::StandardErrorStream().write(line);
    return nullptr;
  }
  return static_cast<std::byte *>(block);
}

std::shared_ptr<SharedMutableBytes> allocateCPUBuffer(int64_t byteCount, ScalarType scalarType) {
  std::byte *block = allocateHeapMemory(byteCount);
  if (!block) {
    Log::emit(cpuBufferFailureMessage(byteCount, scalarType), Log::Severity::error);
    return nullptr;
  }
  try {
    return SharedMutableBytes::make({block, block + byteCount}, &SharedMutableBytes::freeHeapBlock);
  } catch (...) {
    std::free(block);
    throw;
  }
}

std::shared_ptr<SharedMutableBytes> requireCPUBuffer(int64_t byteCount, ScalarType scalarType) {
  std::shared_ptr<SharedMutableBytes> bytes = allocateCPUBuffer(byteCount, scalarType);
  if (!bytes)
    throw TarselError::outOfMemory(byteCount,
                                   "tensor<" + std::string(TarselNumerics::name(scalarType)) + ">");
  return bytes;
}

std::shared_ptr<SharedMutableBytes> allocateStorageBytes(const NDArrayDescriptor &descriptor) {
  return allocateCPUBuffer(descriptor.minimumByteCount(), descriptor.scalarType());
}

} // namespace TarselRuntime
