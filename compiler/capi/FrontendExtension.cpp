#include "FrontendExtension.h"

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

} // namespace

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
