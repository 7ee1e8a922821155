#include "ExternalRewriter.h"

namespace mlir::quibc {

std::unique_ptr<BlobBuffer> callExternalRewriter(const ExternalRewriterRecord &rewriter,
                                                 RewriterPayload &payload) {
  if (!rewriter.rewrite)
    return nullptr;
  PayloadWrapper wrapper{&payload, createBorrowedBlob(*payload.bytecode), &destroyBlob};
  quibc_bytecode_blob_t result = rewriter.rewrite(
      rewriter.rewriteContext, reinterpret_cast<quibc_external_rewriter_payload_t>(&wrapper));
  // A callback is expected to answer with an owned blob; a borrowed one (the
  // payload's own bytes) is copied rather than taken from its owner.
  std::unique_ptr<BlobBuffer> rewritten = result ? consumeBlob(&result) : nullptr;
  destroyBorrowedBlob(wrapper.bytecode);
  return rewritten;
}

} // namespace mlir::quibc
