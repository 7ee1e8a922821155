//===- TarselResources.h - resource-backed constants ------------*- C++ -*-===//
//
// Elements attributes and typed resources made from raw constant bytes. Small
// or uniform data becomes a dense attribute; anything else is copied once
// into immutable mapped memory and kept as a blob of the builtin dialect's
// resource-blob manager, named by a content key ("resource_" and a hash of
// the bytes), so equal bytes share one blob.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TARSELRESOURCES_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TARSELRESOURCES_H

#include "compiler/dialects/tarsel/TarselDialectBase.h"

#include "mlir/IR/AsmState.h"
#include "llvm/Support/Memory.h"

#include <cstdint>
#include <optional>

namespace mlir::tarsel {

/// Reports an error of the functions below; they return null afterwards.
using ResourceErrorFn = llvm::function_ref<InFlightDiagnostic()>;

/// Payloads of this many bytes or more go to a deleted temporary file mapped
/// shared, unless the process is short of file descriptors.
inline constexpr size_t kFileBackedResourceThreshold = 32u * 1024u * 1024u;

/// Builds the elements attribute of the statically shaped `type` over `data`,
/// laid out as the type's storage: elements of 8 bits or more whole in host
/// byte order, signless `i1` one byte per element, narrower types bit-packed
/// from the least significant bit of byte 0. The buffer must hold the whole
/// storage, or exactly one element (a splat).
ElementsAttr makeElementsAttrFromData(ResourceErrorFn emitError,
                                      ShapedType type, ArrayRef<char> data);

/// As `makeElementsAttrFromData`, with the payload already in a mapped block
/// that is handed over: its memory becomes the blob's storage unless equal
/// bytes are stored already, in which case the block is released here.
ElementsAttr makeElementsAttrFromMemoryBlock(ResourceErrorFn emitError,
                                             ShapedType type,
                                             llvm::sys::OwningMemoryBlock block,
                                             size_t length);

/// The dense step of `makeElementsAttrFromData`: `data` holds all elements
/// or one (a splat).
DenseElementsAttr makeDenseElementsFromRawBuffer(ShapedType type,
                                                 ArrayRef<char> data,
                                                 ResourceErrorFn emitError);

/// A 16-byte aligned, immutable copy of `data` in mapped memory.
std::optional<AsmResourceBlob> makeMappedResourceBlob(ResourceErrorFn emitError,
                                                      ArrayRef<char> data);

/// A typed resource of any `type` over a blob holding a copy of `data`.
TypedResourceAttr makeTypedResourceAttrFromData(ResourceErrorFn emitError,
                                                Type type, ArrayRef<char> data);

/// A typed resource over a handed-over mapped block of `length` bytes.
TypedResourceAttr
makeTypedResourceAttrFromMemoryBlock(ResourceErrorFn emitError, Type type,
                                     llvm::sys::OwningMemoryBlock block,
                                     size_t length);

/// The content key of `data`: "resource_" followed by its hash in decimal.
std::string getResourceKey(ArrayRef<char> data);

/// Replaces the hash behind resource keys (tests use it to make different
/// bytes collide); returns the previous function. Null restores the default.
using ResourceHashFn = uint64_t (*)(ArrayRef<char> data);
ResourceHashFn setResourceHashForTesting(ResourceHashFn hash);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TARSELRESOURCES_H
