// Frontend extensions: plug-ins for input IRs other than the model dialect,
// keyed by the name of their dialect and kept in one process-wide registry.
#ifndef QUIBC_FRONTENDEXTENSION_H
#define QUIBC_FRONTENDEXTENSION_H

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/Pass/PassManager.h"
#include "llvm/ADT/SmallVector.h"

#include <memory>

namespace mlir::quibc {

struct FrontendOptions;

class FrontendExtension {
public:
  virtual ~FrontendExtension() = default;
  /// Adds the extension's dialects to `registry`.
  virtual void registerDialects(DialectRegistry &registry) const = 0;
  /// The extension's key: the name of its dialect.
  virtual llvm::StringRef getName() const = 0;
  /// Whether `module` holds an operation of the extension's dialect.
  virtual bool matches(ModuleOp module) const = 0;
  /// Adds the passes that legalize the extension's IR into the model dialect.
  virtual void buildPipeline(OpPassManager &pm, const FrontendOptions &options) const = 0;
  virtual llvm::StringRef getDescription() const = 0;
};

/// Takes ownership of `extension`; an extension with an equal name is
/// replaced in place (and destroyed), otherwise it is appended.
void registerFrontendExtension(std::unique_ptr<FrontendExtension> extension);
/// The extension named `dialect` (case-sensitive), or null.
const FrontendExtension *lookupFrontendExtension(llvm::StringRef dialect);
bool hasFrontendExtension(llvm::StringRef dialect);
/// The extensions in registration order.
llvm::SmallVector<const FrontendExtension *, 6> getFrontendExtensions();
/// Lets every registered extension add its dialects, in registration order.
void registerFrontendExtensionDialects(DialectRegistry &registry);

/// Registers the built-in extension of the `TorchImport` dialect: it adds
/// the dialect, recognises modules holding any of its ops and legalizes them
/// with the Torch import passes.
void registerTorchImportFrontendExtension();

} // namespace mlir::quibc

#endif
