#include "BytecodeBlob.h"

#include "FatalUsage.h"

#include <cassert>
#include <cstdint>

namespace mlir::quibc {
namespace {

constexpr uintptr_t kOwnedTag = 4;
constexpr uintptr_t kTagMask = 7;

struct OwnedCell {
  std::unique_ptr<BlobBuffer> buffer;
};

struct alignas(8) BorrowedCell {
  const llvm::MemoryBuffer *buffer;
};

uintptr_t bits(quibc_bytecode_blob_t blob) { return reinterpret_cast<uintptr_t>(blob); }

OwnedCell *ownedCell(quibc_bytecode_blob_t blob) {
  return reinterpret_cast<OwnedCell *>(bits(blob) & ~kTagMask);
}

BorrowedCell *borrowedCell(quibc_bytecode_blob_t blob) {
  return reinterpret_cast<BorrowedCell *>(bits(blob) & ~kTagMask);
}

} // namespace

BlobBuffer::~BlobBuffer() {
  memory_.reset();
  if (release_)
    release_(releaseContext_);
}

std::unique_ptr<BlobBuffer> BlobBuffer::copyOf(llvm::StringRef bytes) {
  auto buffer = std::make_unique<BlobBuffer>();
  buffer->memory_ = llvm::MemoryBuffer::getMemBufferCopy(bytes, "Unknown buffer");
  buffer->data_ = buffer->memory_->getBufferStart();
  buffer->size_ = buffer->memory_->getBufferSize();
  return buffer;
}

bool BlobBuffer::setData(const void *data, size_t size) {
  if (size_ != 0)
    return false;
  data_ = static_cast<const char *>(data);
  size_ = size;
  memory_ = llvm::MemoryBuffer::getMemBuffer(llvm::StringRef(data_, size_), "Unknown buffer",
                                             /*RequiresNullTerminator=*/false);
  return true;
}

bool BlobBuffer::setRelease(quibc_release_callback_t release, void *context) {
  if (release_)
    return false;
  release_ = release;
  releaseContext_ = context;
  return true;
}

llvm::MemoryBufferRef BlobBuffer::bufferRef() const {
  return llvm::MemoryBufferRef(llvm::StringRef(data_, size_), "Unknown buffer");
}

quibc_bytecode_blob_t createOwnedBlob() { return createOwnedBlob(std::make_unique<BlobBuffer>()); }

quibc_bytecode_blob_t createOwnedBlob(std::unique_ptr<BlobBuffer> buffer) {
  auto *cell = new OwnedCell{std::move(buffer)};
  static_assert(alignof(OwnedCell) >= 8, "the low three bits of a cell address carry the tag");
  return reinterpret_cast<quibc_bytecode_blob_t>(reinterpret_cast<uintptr_t>(cell) | kOwnedTag);
}

quibc_bytecode_blob_t createBorrowedBlob(const llvm::MemoryBuffer &buffer) {
  return reinterpret_cast<quibc_bytecode_blob_t>(new BorrowedCell{&buffer});
}

void destroyBorrowedBlob(quibc_bytecode_blob_t blob) {
  assert(blob && !isOwnedBlob(blob));
  delete borrowedCell(blob);
}

bool isOwnedBlob(quibc_bytecode_blob_t blob) { return (bits(blob) & kOwnedTag) != 0; }

bool destroyBlob(quibc_bytecode_blob_t *blob) {
  requireHandle(blob, kNullBlobMessage);
  requireHandle(*blob, kNullBlobMessage);
  if (!isOwnedBlob(*blob))
    return false;
  delete ownedCell(*blob);
  *blob = nullptr;
  return true;
}

BlobBuffer *ownedBlobBuffer(quibc_bytecode_blob_t blob) {
  requireHandle(blob, kNullBlobMessage);
  return isOwnedBlob(blob) ? ownedCell(blob)->buffer.get() : nullptr;
}

void getBlobBytes(quibc_bytecode_blob_t blob, const void **data, size_t *size) {
  requireHandle(blob, kNullBlobMessage);
  if (isOwnedBlob(blob)) {
    const BlobBuffer *buffer = ownedCell(blob)->buffer.get();
    *data = buffer ? buffer->data() : nullptr;
    *size = buffer ? buffer->size() : 0;
    return;
  }
  const llvm::MemoryBuffer *buffer = borrowedCell(blob)->buffer;
  *data = buffer->getBufferStart();
  *size = buffer->getBufferSize();
}

std::unique_ptr<BlobBuffer> consumeBlob(quibc_bytecode_blob_t *blob) {
  requireHandle(blob, kNullBlobMessage);
  requireHandle(*blob, kNullBlobMessage);
  if (!isOwnedBlob(*blob))
    return BlobBuffer::copyOf(borrowedCell(*blob)->buffer->getBuffer());
  std::unique_ptr<BlobBuffer> buffer = std::move(ownedCell(*blob)->buffer);
  destroyBlob(blob);
  return buffer;
}

} // namespace mlir::quibc
