// The global options of a compilation and the process-wide map through which
// pipeline builders find the options of the run that builds them.
#ifndef QUIBC_GLOBALOPTIONS_H
#define QUIBC_GLOBALOPTIONS_H

#include "ExternalRewriter.h"

#include <bitset>
#include <map>
#include <optional>
#include <string>

namespace mlir {
class OpPassManager;
} // namespace mlir

namespace mlir::quibc {

struct GlobalOptionsRecord {
  std::string assetDirectory;
  std::optional<std::string> inputDirectory;
  std::map<std::string, ExternalRewriterRecord, std::less<>> externalRewriters;
  quibc_log_callback_t log = nullptr;
  void *logContext = nullptr;
  std::bitset<4> irDumpBits;
  bool debugInfo = false;

  /// Sends `text` to the log callback, when one is set.
  void sendToLog(llvm::StringRef text) const;
  /// The registered rewriter named `name`, or null.
  const ExternalRewriterRecord *findRewriter(llvm::StringRef name) const;
};

/// The options registered for the run whose top-level pass manager is `pm`,
/// or a default record when `pm` is not a running top-level pass manager.
const GlobalOptionsRecord &lookupGlobalOptions(const OpPassManager &pm);

/// Registers `pm` with `options` for the lifetime of the object.
class RunningPassManagerRegistration {
public:
  RunningPassManagerRegistration(const OpPassManager &pm, const GlobalOptionsRecord &options);
  ~RunningPassManagerRegistration();
  RunningPassManagerRegistration(const RunningPassManagerRegistration &) = delete;
  RunningPassManagerRegistration &operator=(const RunningPassManagerRegistration &) = delete;

private:
  const OpPassManager &pm_;
};

} // namespace mlir::quibc

#endif
