//===- TarselResources.cpp - resource-backed constants --------------------===//

#include "compiler/dialects/tarsel/TarselResources.h"

#include "mlir/IR/BuiltinDialect.h"
#include "llvm/ADT/Hashing.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/ErrorHandling.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Process.h"

#include <atomic>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/resource.h>

using namespace mlir;
using namespace mlir::tarsel;

namespace {

constexpr size_t kBlobAlignment = 16;

/// A type as it prints, without the quotes diagnostics put around types.
std::string typeText(Type type) {
  std::string text;
  llvm::raw_string_ostream os(text);
  os << type;
  return text;
}
constexpr size_t kMaxDenseElements = 255;

uint64_t defaultResourceHash(ArrayRef<char> data) {
  return static_cast<uint64_t>(
      static_cast<size_t>(llvm::hash_combine_range(data.begin(), data.end())));
}

std::atomic<mlir::tarsel::ResourceHashFn> resourceHash{&defaultResourceHash};

/// Storage of a shaped type's elements in a raw buffer.
struct ElementLayout {
  unsigned bitWidth = 0;
  /// Signless `i1`: one byte per element.
  bool byteBoolean = false;
  /// Narrower than a byte (and not a signless `i1`): bit-packed.
  bool packed = false;
  /// Bytes per element when not packed.
  size_t elementBytes = 0;
  /// Bytes of the whole tensor.
  uint64_t totalBytes = 0;
};

ElementLayout getElementLayout(ShapedType type) {
  ElementLayout layout;
  Type element = type.getElementType();
  layout.bitWidth = element.getIntOrFloatBitWidth();
  uint64_t count = static_cast<uint64_t>(type.getNumElements());
  layout.byteBoolean = element.isSignlessInteger(1);
  layout.packed = layout.bitWidth < 8 && !layout.byteBoolean;
  if (layout.packed) {
    layout.elementBytes = 1;
    layout.totalBytes = (count * layout.bitWidth + 7) / 8;
  } else {
    layout.elementBytes = layout.byteBoolean ? 1 : (layout.bitWidth + 7) / 8;
    layout.totalBytes = count * layout.elementBytes;
  }
  return layout;
}

/// The `bitWidth` bits of packed element `index`, which may straddle two
/// bytes.
uint8_t readPackedElement(ArrayRef<char> data, uint64_t index,
                          unsigned bitWidth) {
  uint64_t bit = index * bitWidth;
  uint64_t byte = bit / 8;
  unsigned shift = bit % 8;
  unsigned value = static_cast<uint8_t>(data[byte]) >> shift;
  if (shift + bitWidth > 8)
    value |= static_cast<unsigned>(static_cast<uint8_t>(data[byte + 1]))
             << (8 - shift);
  return static_cast<uint8_t>(value & ((1u << bitWidth) - 1));
}

DialectResourceBlobManager &getBlobManager(MLIRContext *context) {
  return DenseResourceElementsHandle::getManagerInterface(context)
      .getBlobManager();
}

BuiltinDialect *getBuiltinDialect(MLIRContext *context) {
  return context->getOrLoadDialect<BuiltinDialect>();
}

/// Finds the entry holding exactly `data` under its content key, or the first
/// free key for it. Keys are 64-bit hashes, so two different payloads may
/// meet under one key: the bytes are compared, and a different payload moves
/// on to the key with the next suffix.
struct KeySlot {
  DialectResourceBlobManager::BlobEntry *existing = nullptr;
  std::string freeKey;
};

KeySlot findKeySlot(DialectResourceBlobManager &manager, ArrayRef<char> data) {
  std::string key = getResourceKey(data);
  for (unsigned attempt = 0;; ++attempt) {
    std::string candidate =
        attempt == 0 ? key : key + "_" + std::to_string(attempt);
    DialectResourceBlobManager::BlobEntry *entry = manager.lookup(candidate);
    if (!entry)
      return {nullptr, std::move(candidate)};
    const AsmResourceBlob *blob = entry->getBlob();
    if (blob && blob->getData().size() == data.size() &&
        (data.empty() ||
         std::memcmp(blob->getData().data(), data.data(), data.size()) == 0))
      return {entry, {}};
  }
}

/// Number of open descriptors, counted in /proc/self/fd; none when the
/// directory cannot be read.
std::optional<uint64_t> countOpenDescriptors() {
  DIR *dir = ::opendir("/proc/self/fd");
  if (!dir)
    return std::nullopt;
  uint64_t count = 0;
  while (const dirent *entry = ::readdir(dir))
    if (entry->d_name[0] != '.')
      ++count;
  ::closedir(dir);
  return count;
}

/// True when 90 % or more of the descriptor limit is in use. When either
/// number cannot be read, the file mapping is tried.
bool descriptorsNearlyExhausted() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return false;
  std::optional<uint64_t> open = countOpenDescriptors();
  if (!open)
    return false;
  if (limit.rlim_cur == RLIM_INFINITY)
    return false;
  return static_cast<double>(*open) >= 0.9 * static_cast<double>(limit.rlim_cur);
}

/// A copy of `data` in a shared mapping of a temporary file whose name is
/// removed at once; none (silently) when any step fails.
std::optional<AsmResourceBlob> makeFileBackedBlob(ArrayRef<char> data) {
  int fd = -1;
  llvm::SmallString<128> path;
  if (llvm::sys::fs::createTemporaryFile("mlir-resource", "bin", fd, path))
    return std::nullopt;
  auto cleanUp = [&] {
    llvm::sys::Process::SafelyCloseFileDescriptor(fd);
    llvm::sys::fs::remove(path);
  };
  if (llvm::sys::fs::resize_file(fd, data.size())) {
    cleanUp();
    return std::nullopt;
  }
  std::error_code error;
  auto region = std::make_shared<llvm::sys::fs::mapped_file_region>(
      llvm::sys::fs::convertFDToNativeFile(fd),
      llvm::sys::fs::mapped_file_region::readwrite, data.size(), 0, error);
  if (error) {
    cleanUp();
    return std::nullopt;
  }
  // The mapping keeps the file alive; nothing is left on disk.
  cleanUp();
  std::memcpy(region->data(), data.data(), data.size());
  ArrayRef<char> bytes(region->const_data(), data.size());
  return AsmResourceBlob(
      bytes, kBlobAlignment,
      [region](void *, size_t, size_t) mutable { region.reset(); },
      /*dataIsMutable=*/false);
}

void checkBlockAlignment(const void *address) {
  if (reinterpret_cast<uintptr_t>(address) % kBlobAlignment != 0)
    llvm::report_fatal_error("memory block not aligned to 16 bytes");
}

/// A blob that owns the handed-over block.
AsmResourceBlob adoptMemoryBlock(llvm::sys::OwningMemoryBlock block,
                                 size_t length) {
  llvm::sys::MemoryBlock memory = block.getMemoryBlock();
  if (length > memory.allocatedSize())
    llvm::report_fatal_error("payload length exceeds its memory block");
  checkBlockAlignment(memory.base());
  auto owner = std::make_shared<llvm::sys::OwningMemoryBlock>(std::move(block));
  ArrayRef<char> bytes(static_cast<const char *>(memory.base()), length);
  return AsmResourceBlob(
      bytes, kBlobAlignment,
      [owner](void *, size_t, size_t) mutable { owner.reset(); },
      /*dataIsMutable=*/false);
}

/// Checks `length` against the storage of `type` before any element is read.
LogicalResult checkRawBufferLength(ResourceErrorFn emitError, ShapedType type,
                                   size_t length, ElementLayout &layout) {
  if (!type.getElementType().isIntOrFloat())
    return emitError() << "expected an integer or floating-point element type, got "
                       << typeText(type.getElementType());
  layout = getElementLayout(type);
  if (length != layout.totalBytes)
    return emitError() << "invalid raw buffer";
  return success();
}

} // namespace

std::string mlir::tarsel::getResourceKey(ArrayRef<char> data) {
  return "resource_" + std::to_string(resourceHash.load()(data));
}

mlir::tarsel::ResourceHashFn
mlir::tarsel::setResourceHashForTesting(ResourceHashFn hash) {
  return resourceHash.exchange(hash ? hash : &defaultResourceHash);
}

DenseElementsAttr mlir::tarsel::makeDenseElementsFromRawBuffer(
    ShapedType type, ArrayRef<char> data, ResourceErrorFn emitError) {
  if (type.getElementType().isInteger(1)) {
    int64_t count = type.getNumElements();
    if (data.size() != 1 && static_cast<int64_t>(data.size()) != count) {
      emitError() << "invalid raw buffer";
      return {};
    }
    SmallVector<bool> values;
    values.reserve(data.size());
    for (char byte : data)
      values.push_back(byte != 0);
    if (values.size() == 1)
      return DenseElementsAttr::get(type, values.front());
    return DenseElementsAttr::get(type, values);
  }
  bool detectedSplat = false;
  if (!DenseElementsAttr::isValidRawBuffer(type, data, detectedSplat)) {
    emitError() << "invalid raw buffer";
    return {};
  }
  return DenseElementsAttr::getFromRawBuffer(type, data);
}

std::optional<AsmResourceBlob>
mlir::tarsel::makeMappedResourceBlob(ResourceErrorFn emitError,
                                     ArrayRef<char> data) {
  if (data.empty())
    return AsmResourceBlob(ArrayRef<char>(), kBlobAlignment, nullptr,
                           /*dataIsMutable=*/false);
  if (data.size() >= kFileBackedResourceThreshold &&
      !descriptorsNearlyExhausted())
    if (std::optional<AsmResourceBlob> blob = makeFileBackedBlob(data))
      return blob;

  std::error_code error;
  llvm::sys::MemoryBlock block = llvm::sys::Memory::allocateMappedMemory(
      data.size(), nullptr,
      llvm::sys::Memory::MF_READ | llvm::sys::Memory::MF_WRITE, error);
  if (error) {
    emitError() << "could not allocate mapped memory: " << error.message();
    return std::nullopt;
  }
  std::memcpy(block.base(), data.data(), data.size());
  error = llvm::sys::Memory::protectMappedMemory(block,
                                                 llvm::sys::Memory::MF_READ);
  if (error) {
    emitError() << "failed to mark the mapped region as read-only: "
                << error.message();
    llvm::sys::Memory::releaseMappedMemory(block);
    return std::nullopt;
  }
  return adoptMemoryBlock(llvm::sys::OwningMemoryBlock(block), data.size());
}

ElementsAttr mlir::tarsel::makeElementsAttrFromData(ResourceErrorFn emitError,
                                                    ShapedType type,
                                                    ArrayRef<char> data) {
  if (!type.hasStaticShape()) {
    emitError() << "cannot create an ElementsAttr for a type without a static "
                   "shape: "
                << typeText(type);
    return {};
  }
  ElementLayout layout;
  uint64_t count = static_cast<uint64_t>(type.getNumElements());
  if (failed(checkRawBufferLength(emitError, type, data.size(), layout)))
    return {};

  // Uniform data and small tensors stay dense; anything else is a resource.
  ArrayRef<char> dense = data;
  char packedSplat = 0;
  bool useDense = true;
  if (!layout.packed) {
    if (count > kMaxDenseElements) {
      size_t size = layout.elementBytes;
      ArrayRef<char> first = data.take_front(size);
      for (uint64_t i = 1; i < count && useDense; ++i)
        useDense = data.slice(i * size, size) == first;
      dense = first;
    }
  } else if (count > 0) {
    uint8_t first = readPackedElement(data, 0, layout.bitWidth);
    for (uint64_t i = 1; i < count && useDense; ++i)
      useDense = readPackedElement(data, i, layout.bitWidth) == first;
    packedSplat = static_cast<char>(first);
    dense = ArrayRef<char>(&packedSplat, 1);
  }
  if (useDense)
    return makeDenseElementsFromRawBuffer(type, dense, emitError);

  MLIRContext *context = type.getContext();
  DialectResourceBlobManager &manager = getBlobManager(context);
  KeySlot slot = findKeySlot(manager, data);
  if (slot.existing)
    return DenseResourceElementsAttr::get(
        type, DenseResourceElementsHandle(slot.existing,
                                          getBuiltinDialect(context)));
  std::optional<AsmResourceBlob> blob = makeMappedResourceBlob(emitError, data);
  if (!blob)
    return {};
  auto handle = manager.insert<DenseResourceElementsHandle>(
      getBuiltinDialect(context), slot.freeKey, std::move(*blob));
  return DenseResourceElementsAttr::get(type, handle);
}

ElementsAttr mlir::tarsel::makeElementsAttrFromMemoryBlock(
    ResourceErrorFn emitError, ShapedType type,
    llvm::sys::OwningMemoryBlock block, size_t length) {
  if (!type.hasStaticShape()) {
    emitError() << "cannot create an ElementsAttr for a type without a static "
                   "shape: "
                << typeText(type);
    return {};
  }
  if (length > block.getMemoryBlock().allocatedSize())
    llvm::report_fatal_error("payload length exceeds its memory block");
  ElementLayout layout;
  if (failed(checkRawBufferLength(emitError, type, length, layout)))
    return {};
  MLIRContext *context = type.getContext();
  ArrayRef<char> data(
      static_cast<const char *>(block.getMemoryBlock().base()), length);
  DialectResourceBlobManager &manager = getBlobManager(context);
  KeySlot slot = findKeySlot(manager, data);
  if (slot.existing)
    return DenseResourceElementsAttr::get(
        type, DenseResourceElementsHandle(slot.existing,
                                          getBuiltinDialect(context)));
  auto handle = manager.insert<DenseResourceElementsHandle>(
      getBuiltinDialect(context), slot.freeKey,
      adoptMemoryBlock(std::move(block), length));
  return DenseResourceElementsAttr::get(type, handle);
}

TypedResourceAttr
mlir::tarsel::makeTypedResourceAttrFromData(ResourceErrorFn emitError,
                                            Type type, ArrayRef<char> data) {
  if (!type) {
    emitError() << "type cannot be null";
    return {};
  }
  MLIRContext *context = type.getContext();
  DialectResourceBlobManager &manager = getBlobManager(context);
  KeySlot slot = findKeySlot(manager, data);
  if (slot.existing)
    return TypedResourceAttr::get(
        context, type,
        TypedResourceHandle(slot.existing, getBuiltinDialect(context)));
  std::optional<AsmResourceBlob> blob = makeMappedResourceBlob(emitError, data);
  if (!blob)
    return {};
  auto handle = manager.insert<TypedResourceHandle>(
      getBuiltinDialect(context), slot.freeKey, std::move(*blob));
  return TypedResourceAttr::get(context, type, handle);
}

TypedResourceAttr mlir::tarsel::makeTypedResourceAttrFromMemoryBlock(
    ResourceErrorFn emitError, Type type, llvm::sys::OwningMemoryBlock block,
    size_t length) {
  if (!type) {
    emitError() << "type cannot be null";
    return {};
  }
  if (length > block.getMemoryBlock().allocatedSize())
    llvm::report_fatal_error("payload length exceeds its memory block");
  MLIRContext *context = type.getContext();
  ArrayRef<char> data(
      static_cast<const char *>(block.getMemoryBlock().base()), length);
  DialectResourceBlobManager &manager = getBlobManager(context);
  KeySlot slot = findKeySlot(manager, data);
  if (slot.existing)
    return TypedResourceAttr::get(
        context, type,
        TypedResourceHandle(slot.existing, getBuiltinDialect(context)));
  auto handle = manager.insert<TypedResourceHandle>(
      getBuiltinDialect(context), slot.freeKey,
      adoptMemoryBlock(std::move(block), length));
  return TypedResourceAttr::get(context, type, handle);
}
