#include "FrontendExtension.h"

#include "CompilerPasses.h"
#include "CompilerPipelines.h"

#include "compiler/dialects/torchimport/TorchImportDialect.h"

#include "mlir/Transforms/Passes.h"

namespace mlir::quibc {
namespace {

using ExtensionList = llvm::SmallVector<std::unique_ptr<FrontendExtension>, 6>;

// Filled during the one-time initialization and only read afterwards.
ExtensionList &extensions() {
  static ExtensionList *list = new ExtensionList();
  return *list;
}

std::unique_ptr<FrontendExtension> *find(llvm::StringRef name) {
  for (std::unique_ptr<FrontendExtension> &extension : extensions())
    if (extension->getName() == name)
      return &extension;
  return nullptr;
}

/// Imported Torch graphs (`TorchImport`).
class TorchImportFrontendExtension : public FrontendExtension {
public:
  void registerDialects(DialectRegistry &registry) const override {
    QUIB::Compiler::TorchImport::registerTorchImportDialect(registry);
  }
  llvm::StringRef getName() const override { return "TorchImport"; }
  bool matches(ModuleOp module) const override {
    return module
        ->walk([](Operation *op) {
          return op->getName().getDialectNamespace() == "TorchImport" ? WalkResult::interrupt()
                                                                       : WalkResult::advance();
        })
        .wasInterrupted();
  }
  void buildPipeline(OpPassManager &pm, const FrontendOptions &options) const override {
    pm.addPass(createUnflattenTorchModules());
    pm.addPass(createOutlineCompositeOps());
    pm.addPass(createConstantPropagation());
    addCleanupPasses(pm);
    // `mutable-arg-action` is meant for this pass; its declaration takes no
    // option yet, so the pass is added with its defaults.
    pm.addPass(createMarkMutableConstants());
    pm.addPass(createSegmentDelegatedGraphs());
    if (options.promoteBuffersToMutable)
      pm.addPass(createUpdateSignatureToHandles());
    pm.addPass(createInlinerPass());
    pm.addPass(createTorchImportToVell());
    addCleanupPasses(pm);
    pm.addPass(createRemoveSymbolicTypes());
  }
  llvm::StringRef getDescription() const override {
    return "PyTorch frontend extension (TorchImport dialect)";
  }
};

} // namespace

void registerTorchImportFrontendExtension() {
  registerFrontendExtension(std::make_unique<TorchImportFrontendExtension>());
}

void registerFrontendExtension(std::unique_ptr<FrontendExtension> extension) {
  if (std::unique_ptr<FrontendExtension> *existing = find(extension->getName()))
    *existing = std::move(extension);
  else
    extensions().push_back(std::move(extension));
}

const FrontendExtension *lookupFrontendExtension(llvm::StringRef dialect) {
  std::unique_ptr<FrontendExtension> *found = find(dialect);
  return found ? found->get() : nullptr;
}

bool hasFrontendExtension(llvm::StringRef dialect) {
  return lookupFrontendExtension(dialect) != nullptr;
}

llvm::SmallVector<const FrontendExtension *, 6> getFrontendExtensions() {
  llvm::SmallVector<const FrontendExtension *, 6> result;
  for (const std::unique_ptr<FrontendExtension> &extension : extensions())
    result.push_back(extension.get());
  return result;
}

void registerFrontendExtensionDialects(DialectRegistry &registry) {
  for (const std::unique_ptr<FrontendExtension> &extension : extensions())
    extension->registerDialects(registry);
}

} // namespace mlir::quibc
