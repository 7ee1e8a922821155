// The named compilation pipelines and their builders.
#ifndef QUIBC_COMPILERPIPELINES_H
#define QUIBC_COMPILERPIPELINES_H

#include "PipelineOptions.h"

#include "mlir/Pass/PassManager.h"

#include <string>
#include <vector>

namespace mlir::quibc {

using PipelineErrorHandler = llvm::function_ref<LogicalResult(const llvm::Twine &)>;

/// The extension of the pattern files collected from a kernel library's
/// `patterns-dir-path`.
inline constexpr llvm::StringLiteral kPatternFileExtension = ".pdll";

/// `canonicalize`, `cse` and `symbol-dce` at the top level of `pm`.
void addCleanupPasses(OpPassManager &pm);

void buildLegalizeToVellPipeline(OpPassManager &pm, const FrontendOptions &options);
void buildSpecializeDynamicShapesPipeline(OpPassManager &pm,
                                          const EnumeratedShapesOptions &options);
/// Fails (through `onError`) when `name` names no registered external rewriter.
LogicalResult buildRunDefaultSegmenterPipeline(OpPassManager &pm,
                                               const ExternalRewriterOptions &options,
                                               PipelineErrorHandler onError);
/// The delegate stage. Fails when a compiler is not a registered rewriter.
LogicalResult buildVellToLlirPipeline(OpPassManager &pm, const CompilePipelineOptions &options,
                                      PipelineErrorHandler onError);
/// The graph stage. Fails when a compiler is not a registered rewriter or a
/// kernel library's pattern directory cannot be listed.
LogicalResult buildLlirToZulkPipeline(OpPassManager &pm, const CompilePipelineOptions &options,
                                      PipelineErrorHandler onError);
LogicalResult buildVellToZulkPipeline(OpPassManager &pm, const CompilePipelineOptions &options,
                                      PipelineErrorHandler onError);
void buildLoweringPipeline(OpPassManager &pm, bool enableEncodingFunctions, bool enableDebugInfo,
                           bool emitReshapeFunctions, bool emitPrepareFunctions);
void buildRunOnlineFrontendPipeline(OpPassManager &pm);
void buildMemoryOptimizationPipeline(OpPassManager &pm);
void buildApplyRewritePatternsPipeline(OpPassManager &pm, llvm::ArrayRef<std::string> pdlFiles);
void buildPreCompilationRewritePipeline(OpPassManager &pm);

/// The regular files of `directory` (one level, links followed) with the
/// pattern-file extension, as absolute paths in sorted order.
FailureOr<std::vector<std::string>> collectPatternFiles(llvm::StringRef directory,
                                                        PipelineErrorHandler onError);

/// Registers the named pipelines; once per process.
void registerCompilerPipelines();
void registerApplyRewritePatternsPipeline();
void registerPreCompilationRewritePipeline();
/// Registers `quib-memory-optimization`; not part of the standard
/// initialization, at most once per process.
void registerMemoryOptimizationPipeline();

} // namespace mlir::quibc

#endif
