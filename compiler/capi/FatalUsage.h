// Fatal usage errors of the function table: a broken contract between the
// library and its caller (a null handle that only a programming error can
// produce, an index out of range). The message goes to standard error and the
// process ends.
#ifndef QUIBC_FATALUSAGE_H
#define QUIBC_FATALUSAGE_H

#include "llvm/ADT/StringRef.h"

namespace mlir::quibc {

[[noreturn]] void fatalUsageError(llvm::StringRef message);

/// Returns `handle`, or ends the process with `message` when it is null.
template <typename T>
T *requireHandle(T *handle, llvm::StringRef message) {
  if (!handle)
    fatalUsageError(message);
  return handle;
}

inline constexpr llvm::StringLiteral kNullBlobMessage = "cannot use null quibc_bytecode_blob_t";
inline constexpr llvm::StringLiteral kNullContextMessage = "cannot unwrap empty `quibc_context_t`";
inline constexpr llvm::StringLiteral kNullOptionsMessage =
    "cannot unwrap empty `quibc_global_options_t`";
inline constexpr llvm::StringLiteral kNullRewriterMessage =
    "cannot use null quibc_external_rewriter_t";
inline constexpr llvm::StringLiteral kNullPayloadMessage =
    "cannot unwrap empty `quibc_external_rewriter_payload_api_t`";
inline constexpr llvm::StringLiteral kNullModuleMessage = "cannot unwrap empty `quibc_module_t`";
inline constexpr llvm::StringLiteral kNullPassMessage = "cannot unwrap empty `quibc_pass_t`";

} // namespace mlir::quibc

#endif
