// Pass descriptors and the execution of a pipeline on a module.
#ifndef QUIBC_PIPELINERUN_H
#define QUIBC_PIPELINERUN_H

#include "GlobalOptions.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/Pass/PassManager.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mlir::quibc {

/// One element of a pipeline: a registered pass or named pipeline, its
/// option text and the comma-separated operation names it is nested under
/// (empty: the top level).
struct PassDescriptor {
  std::string name;
  std::string options;
  std::string nesting;
};

/// Runs `elements` on `module` under one pass manager; diagnostics of the
/// run go to the log callback of `options` when it has one.
bool runPasses(ModuleOp module, llvm::ArrayRef<PassDescriptor> elements,
               const GlobalOptionsRecord &options);

/// Runs the elements without redirecting diagnostics.
bool runPipelineElements(ModuleOp module, llvm::ArrayRef<PassDescriptor> elements,
                         const GlobalOptionsRecord &options);

/// Adds one element to `pm` (see runPasses); errors are emitted as
/// diagnostics at the unknown location.
LogicalResult addPipelineElement(MLIRContext *context, OpPassManager &pm, const PassDescriptor &element,
                                 const std::optional<std::string> &overrideOptions,
                                 llvm::StringRef overrideTarget);

/// IR printing asked for through `TARSEL_COMPILER_DEBUG_MODE`.
struct DebugModeSettings {
  /// Present when printing before passes is asked; `all` or a set of pass
  /// arguments.
  struct Selection {
    bool all = false;
    std::set<std::string, std::less<>> arguments;
    bool selects(llvm::StringRef argument) const;
  };
  std::optional<Selection> before;
  std::optional<Selection> after;
  bool printLocations = false;
  int64_t elideResourcesAbove = 10;

  bool printsAnything() const { return before || after; }
};

/// Reads a `TARSEL_COMPILER_DEBUG_MODE` value. Names in the before/after
/// lists that are not registered pass arguments are dropped.
DebugModeSettings parseDebugMode(llvm::StringRef value);

} // namespace mlir::quibc

#endif
