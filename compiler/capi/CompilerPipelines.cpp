#include "CompilerPipelines.h"

#include "CompilerPasses.h"
#include "FrontendExtension.h"
#include "GlobalOptions.h"

#include "compiler/dialects/debuginfo/DebugInfoPasses.h"
#include "compiler/dialects/udml/UdmlPasses.h"
#include "compiler/passes/zulk/ZulkPasses.h"

#include "mlir/Conversion/SCFToControlFlow/SCFToControlFlow.h"
#include "mlir/Pass/PassRegistry.h"
#include "mlir/Transforms/Passes.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"

#include <algorithm>
#include <map>

namespace mlir::quibc {
namespace {

constexpr llvm::StringLiteral kGraphOp = "tarsel.graph";
constexpr llvm::StringLiteral kFuncOp = "func.func";
constexpr llvm::StringLiteral kExecFunctionOp = "exec.function";
constexpr llvm::StringLiteral kZulkFunctionOp = "zulk.function";

/// Adds `passes` to the pass manager nested on `opName` below `pm`.
void addNested(OpPassManager &pm, llvm::StringRef opName,
               std::initializer_list<std::unique_ptr<Pass> (*)()> factories) {
  OpPassManager &nested = pm.nest(opName);
  for (auto factory : factories)
    nested.addPass(factory());
}

std::unique_ptr<Pass> createInferOutputMappingsBetween(llvm::StringRef earlier,
                                                       llvm::StringRef later) {
  // The stage names are fixed per call site; the pass that consumes them has
  // not been built yet, so only the pass itself is created here.
  (void)earlier;
  (void)later;
  return createInferOutputMappings();
}

std::unique_ptr<Pass> createAddUniqueIdPass(llvm::StringRef tag, bool replaceExisting) {
  AddUniqueIDOptions options;
  options.tag = tag.str();
  options.replaceExisting = replaceExisting;
  return createAddUniqueID(options);
}

std::unique_ptr<Pass> createResolveOutputMapsPass(llvm::StringRef sourceLevel) {
  ResolveOutputMapsOptions options;
  options.sourceLevel = sourceLevel.str();
  return createResolveOutputMaps(options);
}

std::unique_ptr<Pass> createApplyPDLPatternsPass(llvm::ArrayRef<std::string> files) {
  if (files.empty())
    return createApplyPDLPatterns();
  ApplyPDLPatternsOptions options;
  options.pdlFiles.assign(files.begin(), files.end());
  return createApplyPDLPatterns(options);
}

/// The delegate compiler map of `compilers`: ordered by name, the first
/// element of a repeated name kept. Every name must be a registered rewriter.
FailureOr<std::map<std::string, ExternalRewriterRecord>>
buildDelegateCompilerMap(const CompilePipelineOptions &options,
                         const GlobalOptionsRecord &globals, PipelineErrorHandler onError) {
  std::map<std::string, ExternalRewriterRecord> compilers;
  for (const ExternalRewriterOptions &element : options.compilers) {
    const ExternalRewriterRecord *rewriter = globals.findRewriter(element.name);
    if (!rewriter)
      return onError("no external rewriter is registered under the name '" + element.name +
                     "' named in 'compilers'");
    compilers.try_emplace(element.name, *rewriter);
  }
  return compilers;
}

/// Adds `compile-for-delegates` for `options`, checking that every delegate
/// compiler it names is registered.
LogicalResult addCompileForDelegates(OpPassManager &pm, const CompilePipelineOptions &options,
                                     const GlobalOptionsRecord &globals,
                                     PipelineErrorHandler onError) {
  if (failed(buildDelegateCompilerMap(options, globals, onError)))
    return failure();
  pm.addPass(createCompileForDelegates());
  return success();
}

template <typename OptionsT>
using OptionsBuilder =
    std::function<LogicalResult(OpPassManager &, const OptionsT &, PipelineErrorHandler)>;

/// Registers a pipeline with an option set: the element's option text is
/// parsed into a fresh set; parse errors go to the entry's error handler.
template <typename OptionsT>
void registerPipelineWithOptions(llvm::StringRef argument, llvm::StringRef description,
                                 OptionsBuilder<OptionsT> builder) {
  registerPassPipeline(
      argument, description,
      [builder](OpPassManager &pm, llvm::StringRef text,
                PipelineErrorHandler onError) -> LogicalResult {
        OptionsT options;
        std::string errors;
        llvm::raw_string_ostream errorStream(errors);
        LogicalResult parsed = [&] {
          ScopedOptionErrorStream redirect(errorStream);
          return options.parseFromString(text, errorStream);
        }();
        if (failed(parsed)) {
          llvm::StringRef message = llvm::StringRef(errors).trim();
          if (!message.empty())
            (void)onError(message);
          return failure();
        }
        return builder(pm, options, onError);
      },
      [](llvm::function_ref<void(const detail::PassOptions &)> handler) { handler(OptionsT()); });
}

template <typename OptionsT>
void registerPipelineWithOptions(llvm::StringRef argument, llvm::StringRef description,
                                 void (*builder)(OpPassManager &, const OptionsT &)) {
  registerPipelineWithOptions<OptionsT>(
      argument, description,
      [builder](OpPassManager &pm, const OptionsT &options, PipelineErrorHandler) {
        builder(pm, options);
        return success();
      });
}

/// Registers a pipeline without options: a non-empty option text fails.
void registerPipelineWithoutOptions(llvm::StringRef argument, llvm::StringRef description,
                                    std::function<LogicalResult(OpPassManager &,
                                                                PipelineErrorHandler)>
                                        builder) {
  registerPassPipeline(
      argument, description,
      [builder](OpPassManager &pm, llvm::StringRef text,
                PipelineErrorHandler onError) -> LogicalResult {
        if (!text.empty())
          return failure();
        return builder(pm, onError);
      },
      [](llvm::function_ref<void(const detail::PassOptions &)>) {});
}

void registerPipelineWithoutOptions(llvm::StringRef argument, llvm::StringRef description,
                                    void (*builder)(OpPassManager &)) {
  registerPipelineWithoutOptions(argument, description,
                                 [builder](OpPassManager &pm, PipelineErrorHandler) {
                                   builder(pm);
                                   return success();
                                 });
}

/// The versioned pipelines belong to the versioning part of the compiler;
/// until it is built they are registered so that naming them fails cleanly.
void registerVersionedPipelines() {
  for (llvm::StringRef argument : {"convert-to-versioned", "convert-from-versioned"}) {
    std::string name = argument.str();
    registerPipelineWithoutOptions(
        argument,
        argument == "convert-to-versioned" ? "Converts the compiler's IR to the versioned IR."
                                           : "Converts versioned IR to the compiler's IR.",
        [name](OpPassManager &, PipelineErrorHandler onError) {
          return onError("pipeline '" + name +
                         "' is not available: the versioned IR conversion has not been built yet");
        });
  }
}

/// Creates a process-wide boolean flag unless one of that name exists.
void createFlagIfMissing(llvm::StringRef name, llvm::StringRef description) {
  // Kept for the rest of the process, like the option registry that refers to them.
  static std::vector<std::unique_ptr<llvm::cl::opt<bool>>> createdFlags;
  if (llvm::cl::getRegisteredOptions().count(name))
    return;
  createdFlags.push_back(std::make_unique<llvm::cl::opt<bool>>(
      name, llvm::cl::desc(description), llvm::cl::init(true)));
}

} // namespace

void addCleanupPasses(OpPassManager &pm) {
  pm.addPass(createCanonicalizerPass());
  pm.addPass(createCSEPass());
  pm.addPass(createSymbolDCEPass());
}

void buildSpecializeDynamicShapesPipeline(OpPassManager &pm,
                                          const EnumeratedShapesOptions &options) {
  if (options.createEntryPoints) {
    EnumeratedShapeEntryPointsOptions passOptions;
    passOptions.shapes.assign(options.shapes.begin(), options.shapes.end());
    pm.addPass(createEnumeratedShapeEntryPoints(passOptions));
  } else {
    MaterializeEnumeratedShapesOptions passOptions;
    passOptions.shapes.assign(options.shapes.begin(), options.shapes.end());
    pm.addPass(createMaterializeEnumeratedShapes(passOptions));
  }
  pm.addPass(createTypePropagation());
  pm.addPass(createInlinerPass());
  addCleanupPasses(pm);
  pm.addPass(createTypePropagation());
}

void buildLegalizeToVellPipeline(OpPassManager &pm, const FrontendOptions &options) {
  if (const FrontendExtension *extension = lookupFrontendExtension(options.sourceDialect))
    extension->buildPipeline(pm, options);
  else
    llvm::errs() << "No frontend extension found for dialect '" << options.sourceDialect
                 << "'\n";
  addCleanupPasses(pm);
  pm.addPass(createInferOutputMappingsBetween("torch", "tarsel"));
  if (options.enableDebugInfo)
    pm.addPass(QUIB::DebugInfo::createReplaceLocationsWithDebugInfo());
  pm.addPass(createInlinerPass());
  addNested(pm, kGraphOp,
            {createFoldTransposeReshape, createSquashSliceUpdates,
             createEliminateRedundantHandleOps});
  addCleanupPasses(pm);
  ResolveImportsOptions importOptions;
  importOptions.searchPaths.assign(options.importSearchPaths.begin(),
                                   options.importSearchPaths.end());
  pm.addPass(createResolveImports(importOptions));

  EnumeratedShapesOptions shapeOptions;
  if (options.enumeratedShapes.hasValue())
    shapeOptions.shapes = llvm::ArrayRef<EnumeratedShape>(std::vector<EnumeratedShape>(
        options.enumeratedShapes.begin(), options.enumeratedShapes.end()));
  buildSpecializeDynamicShapesPipeline(pm, shapeOptions);

  addNested(pm, kGraphOp, {createElideBroadcast, createFuseConvAndBatchNorm});
  pm.addPass(createDeduplicateGraphs());
  pm.addPass(createDeduplicateConstantsAttrs());
  addCleanupPasses(pm);
  pm.addPass(createNormalizeCompositeOpAttrs());
  if (options.enableDebugInfo)
    pm.addPass(QUIB::DebugInfo::createReplaceLocationsWithDebugInfo());
  pm.addPass(createAddUniqueIdPass("tarsel", /*replaceExisting=*/false));
  pm.addPass(createResolveOutputMapsPass("torch"));
}

LogicalResult buildRunDefaultSegmenterPipeline(OpPassManager &pm,
                                               const ExternalRewriterOptions &options,
                                               PipelineErrorHandler onError) {
  pm.addPass(createNormalizeCompositeOpAttrs());
  if (options.name.empty())
    return success();
  const GlobalOptionsRecord &globals = lookupGlobalOptions(pm);
  if (!globals.findRewriter(options.name))
    return onError("no external rewriter is registered under the segmenter name '" +
                   options.name + "'");
  pm.addPass(createSegmentForDelegates());
  return success();
}

LogicalResult buildVellToLlirPipeline(OpPassManager &pm, const CompilePipelineOptions &options,
                                      PipelineErrorHandler onError) {
  const GlobalOptionsRecord &globals = lookupGlobalOptions(pm);
  pm.addPass(QUIB::DebugInfo::createVerifyUniqueDebugInfoRecordOps());
  return addCompileForDelegates(pm, options, globals, onError);
}

FailureOr<std::vector<std::string>> collectPatternFiles(llvm::StringRef directory,
                                                        PipelineErrorHandler onError) {
  std::vector<std::string> files;
  std::error_code ec;
  for (llvm::sys::fs::directory_iterator it(directory, ec), end; it != end && !ec;
       it.increment(ec)) {
    if (llvm::sys::path::extension(it->path()) != kPatternFileExtension)
      continue;
    // status() follows symbolic links.
    llvm::ErrorOr<llvm::sys::fs::basic_file_status> status = it->status();
    if (!status || status->type() != llvm::sys::fs::file_type::regular_file)
      continue;
    llvm::SmallString<256> path(it->path());
    (void)llvm::sys::fs::make_absolute(path);
    files.push_back(std::string(path));
  }
  if (ec) {
    (void)onError("cannot list the kernel library pattern directory '" + directory +
                  "': " + ec.message());
    return failure();
  }
  std::sort(files.begin(), files.end());
  return files;
}

LogicalResult buildLlirToZulkPipeline(OpPassManager &pm, const CompilePipelineOptions &options,
                                      PipelineErrorHandler onError) {
  const GlobalOptionsRecord &globals = lookupGlobalOptions(pm);
  pm.addPass(createResolveLLOMappedComposite());
  pm.addPass(QUIB::DebugInfo::createVerifyUniqueDebugInfoRecordOps());
  if (failed(addCompileForDelegates(pm, options, globals, onError)))
    return failure();
  if (options.enableKvtRuntime) {
    ConvertToKvtRuntimeOptions kvt;
    kvt.from = "BreltGraph";
    kvt.to = "KVT";
    kvt.pqxPath = options.kvtPqxPath;
    kvt.mappingFile = options.kvtMappingFile;
    kvt.adapterMapFile = options.kvtAdapterMapFile;
    pm.addPass(createConvertToKvtRuntime(kvt));
  }
  pm.addPass(createMarkCompositeOpsForInlining());
  pm.addPass(createInlinerPass());
  pm.addPass(createReplaceDecomposableOps());
  pm.addPass(createDecomposeComplex());
  addNested(pm, kGraphOp, {createElideLogicalCopies});
  for (const KernelLibraryOptions &library : options.externalKernelLibrary) {
    FailureOr<std::vector<std::string>> files =
        collectPatternFiles(library.patternsDirPath, onError);
    if (failed(files))
      return failure();
    InsertUDMLImportsOptions imports;
    imports.imports.push_back(library.libraryName);
    pm.addPass(createInsertUDMLImports(imports));
    pm.addPass(createApplyPDLPatternsPass(*files));
    pm.addPass(createReplaceDecomposableOps());
    pm.addPass(createTypePropagation());
    pm.addPass(createApplyPDLPatternsPass(*files));
  }
  addNested(pm, kGraphOp, {createElideLogicalCopies});
  pm.addPass(createPromoteHardwareBackedIOToGraphBoundaries());
  addNested(pm, kGraphOp, {createElideLogicalCopies});
  addCleanupPasses(pm);
  pm.addPass(createSegmentForDelegates());
  if (options.requireFullDelegation)
    addNested(pm, kGraphOp, {createDisallowInterpretedOps});
  if (options.foldConstexprOps)
    pm.addPass(createFoldConstexprOps());
  pm.addPass(createRemoveExternalizedGraphs());
  buildLoweringPipeline(pm, options.enableEncodingFunctions, globals.debugInfo,
                        options.enableEmitReshapeFunctions, options.enableEmitPrepareFunctions);
  return success();
}

LogicalResult buildVellToZulkPipeline(OpPassManager &pm, const CompilePipelineOptions &options,
                                      PipelineErrorHandler onError) {
  if (failed(buildVellToLlirPipeline(pm, options, onError)))
    return failure();
  return buildLlirToZulkPipeline(pm, options, onError);
}

void buildLoweringPipeline(OpPassManager &pm, bool enableEncodingFunctions, bool enableDebugInfo,
                           bool emitReshapeFunctions, bool emitPrepareFunctions) {
  addNested(pm, kFuncOp, {createConvertVellToSCF});
  addNested(pm, kGraphOp, {createConvertVellToSCF});
  pm.addPass(udml::createVerifyIntentProviders());
  if (enableDebugInfo) {
    pm.addPass(QUIB::DebugInfo::createReplaceLocationsWithDebugInfo());
    pm.addPass(QUIB::DebugInfo::createInlineDebugInfoLocationScopes());
  }
  pm.addPass(createStripIndependentStreamingAdapters());
  addNested(pm, kGraphOp, {createInlineIsolatedGroups});
  ConvertVellToExecOptions toExec;
  toExec.enableEmitReshapeFunctions = emitReshapeFunctions;
  toExec.enableEmitPrepareFunctions = emitPrepareFunctions;
  pm.addPass(createConvertVellToExec(toExec));
  if (enableEncodingFunctions) {
    addNested(pm, kExecFunctionOp, {createConvertEncodingFunctions});
    addNested(pm, kGraphOp, {createAsapSchedule});
    addNested(pm, kExecFunctionOp, {createInsertMemBarriers});
  }
  pm.addPass(createOutlineAwaitRegions());
  buildMemoryOptimizationPipeline(pm);
  OpPassManager &execFunctions = pm.nest(kExecFunctionOp);
  execFunctions.addPass(createSCFToControlFlowPass());
  execFunctions.addPass(createLowerIntrinsicsToCalls());
  pm.addPass(createConvertExecToZULK());
  pm.addPass(createInferOutputMappingsBetween("tarsel", "zulk"));
  addCleanupPasses(pm);
  addNested(pm, kZulkFunctionOp, {QUIB::Compiler::ZULK::createSimplifyZulkFunctions,
                                   QUIB::Compiler::ZULK::createResolveJumpLabels});
  if (enableDebugInfo) {
    pm.addPass(QUIB::DebugInfo::createReplaceLocationsWithDebugInfo());
    pm.addPass(QUIB::DebugInfo::createInlineDebugInfoLocationScopes());
  }
  pm.addPass(createAddUniqueIdPass("zulk", /*replaceExisting=*/false));
}

void buildRunOnlineFrontendPipeline(OpPassManager &pm) {
  pm.addPass(createResolveInterpreterRopeGather());
  pm.addPass(createResolveLLOMappedComposite());
}

void buildMemoryOptimizationPipeline(OpPassManager &pm) {
  pm.addPass(createCanonicalizerPass());
  OpPassManager &memory = pm.nest(kExecFunctionOp);
  memory.addPass(createCopyElision());
  memory.addPass(createCollapseStaticallyShapedAllocations());
  memory.addPass(createLoopInvariantCodeMotionPass());
  memory.addPass(createBufferDeallocation());
  pm.addPass(createCanonicalizerPass());
  pm.addPass(createInferenceInvariantCodeMotion());
  pm.addPass(createExternalAllocations());
  OpPassManager &cleanup = pm.nest(kExecFunctionOp);
  cleanup.addPass(createCSEPass());
  cleanup.addPass(createCanonicalizerPass());
}

void buildApplyRewritePatternsPipeline(OpPassManager &pm, llvm::ArrayRef<std::string> pdlFiles) {
  addCleanupPasses(pm);
  pm.addPass(createApplyPDLPatternsPass(pdlFiles));
  pm.addPass(createTypePropagation());
  addCleanupPasses(pm);
}

void buildPreCompilationRewritePipeline(OpPassManager &pm) {
  pm.addPass(createCanonicalizerPass());
  pm.addPass(createEnumeratedShapeEntryPointsFromArgAttrs());
  pm.addPass(createTypePropagation());
  addNested(pm, kGraphOp,
            {createFuseGeluTanhApproximation, createFoldTransposeReshape,
             createSquashSliceUpdates, createEliminateRedundantHandleOps});
  pm.addPass(createDeduplicateGraphs());
  addCleanupPasses(pm);
  addNested(pm, kGraphOp, {createElideBroadcast});
  pm.addPass(createUpdateSignatureToHandles());
  addNested(pm, kGraphOp, {createPropagateHandleUpdates});
  QUIB::DebugInfo::ReplaceLocationsWithDebugInfoOptions locations;
  locations.applyIfDebugInfoPresent = true;
  pm.addPass(QUIB::DebugInfo::createReplaceLocationsWithDebugInfo(locations));
  pm.addPass(createAddUniqueIdPass("tarsel", /*replaceExisting=*/true));
  pm.addPass(createResolveOutputMapsPass("torch"));
}

void registerApplyRewritePatternsPipeline() {
  registerPipelineWithOptions<RewritePatternsOptions>(
      "apply-rewrite-patterns", "Apply user-defined rewrite patterns to Tarsel IR",
      +[](OpPassManager &pm, const RewritePatternsOptions &options) {
        buildApplyRewritePatternsPipeline(
            pm, std::vector<std::string>(options.pdlFiles.begin(), options.pdlFiles.end()));
      });
}

void registerPreCompilationRewritePipeline() {
  registerPipelineWithoutOptions(
      "tarsel-pre-compilation-rewrite",
      "Platform-agnostic pre-compilation rewrite pipeline for MLIR<Tarsel>",
      &buildPreCompilationRewritePipeline);
}

void registerMemoryOptimizationPipeline() {
  registerPipelineWithoutOptions("quib-memory-optimization",
                                 "Catch-all memory optimization passes for the QUIB compiler",
                                 &buildMemoryOptimizationPipeline);
}

void registerCompilerPipelines() {
  registerPipelineWithOptions<FrontendOptions>(
      "legalize-to-vell", "Converts from any frontend IR to Vell IR.",
      &buildLegalizeToVellPipeline);
  registerApplyRewritePatternsPipeline();
  registerPipelineWithOptions<ExternalRewriterOptions>(
      "run-default-segmenter", "Runs the default segmenter on VellIR.",
      OptionsBuilder<ExternalRewriterOptions>(&buildRunDefaultSegmenterPipeline));
  registerPipelineWithOptions<CompilePipelineOptions>(
      "vell-to-zulk", "Converts VellIR to ZULKIR.",
      OptionsBuilder<CompilePipelineOptions>(&buildVellToZulkPipeline));
  registerPipelineWithOptions<CompilePipelineOptions>(
      "vell-to-llir", "Converts VellIR to LLIR.",
      OptionsBuilder<CompilePipelineOptions>(&buildVellToLlirPipeline));
  registerPipelineWithOptions<CompilePipelineOptions>(
      "llir-to-zulk", "Converts LLIR to ZULKIR.",
      OptionsBuilder<CompilePipelineOptions>(&buildLlirToZulkPipeline));
  registerPipelineWithOptions<EnumeratedShapesOptions>(
      "specialize-dynamic-shapes", "Create static-shaped function variants",
      &buildSpecializeDynamicShapesPipeline);
  registerPipelineWithoutOptions(
      "run-online-frontend", "Run frontend passes for handling interpreter-destined composites.",
      &buildRunOnlineFrontendPipeline);
  registerVersionedPipelines();
  createFlagIfMissing("enable-emit-get-types", "Emit get-types functions in the lowering to exec.");
  createFlagIfMissing("enable-emit-type-inference-functions",
                      "Emit type-inference functions in the lowering to exec.");
  registerPreCompilationRewritePipeline();
}

} // namespace mlir::quibc
