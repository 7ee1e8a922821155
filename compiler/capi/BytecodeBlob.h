// Bytecode blobs: byte buffers crossing the function table.
//
// A blob handle is a tagged pointer to a cell. With bit value 4 set the blob
// is owned: the cell holds a `BlobBuffer` that the library releases. With the
// bit clear the blob is borrowed: the cell's first word is a memory buffer
// owned elsewhere (the bytecode of a rewriter payload).
#ifndef QUIBC_BYTECODEBLOB_H
#define QUIBC_BYTECODEBLOB_H

#include "quibc/QuibcFunctionTable.h"

#include "llvm/Support/MemoryBuffer.h"

#include <memory>

namespace mlir::quibc {

/// The buffer object of an owned blob. The data is never copied: it must
/// stay valid until the release callback runs, once, when the object is
/// destroyed.
class BlobBuffer {
public:
  BlobBuffer() = default;
  BlobBuffer(const BlobBuffer &) = delete;
  BlobBuffer &operator=(const BlobBuffer &) = delete;
  ~BlobBuffer();

  /// A buffer object holding its own copy of `bytes`.
  static std::unique_ptr<BlobBuffer> copyOf(llvm::StringRef bytes);

  /// Stores the range when no data is set yet (length 0); false otherwise.
  bool setData(const void *data, size_t size);
  /// Stores the release callback when none is set; false otherwise.
  bool setRelease(quibc_release_callback_t release, void *context);

  const char *data() const { return data_; }
  size_t size() const { return size_; }
  /// The memory buffer over the data range ("Unknown buffer").
  llvm::MemoryBufferRef bufferRef() const;

private:
  std::unique_ptr<llvm::MemoryBuffer> memory_;
  const char *data_ = nullptr;
  size_t size_ = 0;
  quibc_release_callback_t release_ = nullptr;
  void *releaseContext_ = nullptr;
};

/// Creates a new owned blob without data.
quibc_bytecode_blob_t createOwnedBlob();
/// Creates an owned blob that takes over `buffer`.
quibc_bytecode_blob_t createOwnedBlob(std::unique_ptr<BlobBuffer> buffer);
/// Creates a borrowed blob viewing `buffer`; release it with `destroyBorrowedBlob`.
quibc_bytecode_blob_t createBorrowedBlob(const llvm::MemoryBuffer &buffer);
void destroyBorrowedBlob(quibc_bytecode_blob_t blob);

bool isOwnedBlob(quibc_bytecode_blob_t blob);
/// Destroys an owned blob (running its release callback) and nulls the handle;
/// a borrowed blob is left alone and false returned.
bool destroyBlob(quibc_bytecode_blob_t *blob);
/// The current bytes of an owned or borrowed blob.
void getBlobBytes(quibc_bytecode_blob_t blob, const void **data, size_t *size);
BlobBuffer *ownedBlobBuffer(quibc_bytecode_blob_t blob);

/// Consumes a blob: takes its buffer object out and destroys the handle
/// (nulling it). A borrowed blob yields a copy of the viewed bytes and its
/// handle is left as it is, since its buffer belongs to someone else. Null
/// when the handle holds no buffer.
std::unique_ptr<BlobBuffer> consumeBlob(quibc_bytecode_blob_t *blob);

} // namespace mlir::quibc

#endif
