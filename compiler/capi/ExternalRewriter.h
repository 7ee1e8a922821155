// External rewriters: caller-provided compilers and segmenters that the
// delegate passes call with a payload describing one piece of work.
#ifndef QUIBC_EXTERNALREWRITER_H
#define QUIBC_EXTERNALREWRITER_H

#include "BytecodeBlob.h"

#include "mlir/IR/MLIRContext.h"
#include "llvm/ADT/StringMap.h"

#include <functional>
#include <optional>
#include <string>

namespace mlir::quibc {

struct ExternalRewriterRecord {
  quibc_rewrite_callback_t rewrite = nullptr;
  void *rewriteContext = nullptr;
  uint64_t dialectVersion = 0;
  uint64_t dialectEncodingScheme = 0;
  int64_t bytecodeVersion = 0;
  bool supportsExternalResources = false;
  llvm::StringMap<uint32_t> opVersions;
};

/// The input of one rewriter call, owned by the delegate pass that makes it.
struct RewriterPayload {
  std::unique_ptr<llvm::MemoryBuffer> bytecode;
  std::optional<std::string> inputDirectory;
  std::string assetDirectory;
  std::function<void(llvm::StringRef)> emitError;
  MLIRContext *context = nullptr;
};

/// Calls the rewriter with `payload` and returns the rewritten module's
/// bytecode, or null when the callback returned no blob (or has none set).
std::unique_ptr<BlobBuffer> callExternalRewriter(const ExternalRewriterRecord &rewriter,
                                                 RewriterPayload &payload);

/// What a payload handle addresses during a rewriter call.
struct PayloadWrapper {
  RewriterPayload *payload;
  quibc_bytecode_blob_t bytecode;
  bool (*destroyBlob)(quibc_bytecode_blob_t *);
};

} // namespace mlir::quibc

#endif
