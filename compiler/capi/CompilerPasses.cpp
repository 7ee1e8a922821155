// The one-time registration of every pass, pipeline and frontend extension,
// in the order of the pass registration table. Each step registers the pass
// libraries that are built (each declares and registers its own passes) and
// the declared passes of the stage that are not built yet.
#include "CompilerPasses.h"

#include "CompilerPipelines.h"
#include "FrontendExtension.h"
#include "PipelineOptions.h"

#include "compiler/dialects/RegisterDialects.h"
#include "compiler/dialects/debuginfo/DebugInfoPasses.h"
#include "compiler/passes/zulk/ZulkPasses.h"

#include "mlir/Pass/Pass.h"
#include "mlir/Pass/PassRegistry.h"
#include "mlir/Transforms/Passes.h"

namespace mlir::quibc {

// The declared passes that are not built yet (UnavailablePasses.td).
#define GEN_PASS_REGISTRATION
#include "UnavailablePasses.h.inc"

void registerCompilerPasses() {
  // Upstream transform passes.
  registerBubbleDownMemorySpaceCastsPass();
  registerCSEPass();
  registerCanonicalizerPass();
  registerCompositeFixedPointPassPass();
  registerControlFlowSinkPass();
  registerGenerateRuntimeVerificationPass();
  registerInlinerPass();
  registerLocationSnapshotPass();
  registerLoopInvariantCodeMotionPass();
  registerLoopInvariantSubsetHoistingPass();
  registerMem2RegPass();
  registerPrintIRPassPass();
  registerPrintOpStatsPass();
  registerRemoveDeadValuesPass();
  registerSCCPPass();
  registerSROAPass();
  registerStripDebugInfoPass();
  registerSymbolDCEPass();
  registerSymbolPrivatizePass();
  registerTopologicalSortPass();
  registerViewOpGraphPass();

  registerCompilerPipelines();

  // Conversions.
  registerConvertAICodeToVLumora();
  registerConvertVellToExec();
  registerConvertVellToSCF();
  registerConvertDebuginfoToVersionedLocations();
  registerConvertExecToZULK();
  registerConvertFromAICode();
  registerConvertZULKToVisualization();
  registerConvertToAICode();
  registerConvertVLumoraToAICode();
  registerInferOutputMappings();
  registerTorchImportToVell();
  // Graph passes.
  registerAsapSchedule();
  registerCastF32ToF16();
  registerConvertToKvtRuntime();
  registerDeduplicateGraphs();
  registerEliminateRedundantHandleOps();
  registerEnumeratedShapeEntryPoints();
  registerEnumeratedShapeEntryPointsFromArgAttrs();
  registerFlattenNestedSymbols();
  registerFoldTransposeReshape();
  registerFuseConvAndBatchNorm();
  registerFuseGeluTanhApproximation();
  registerInlineIsolatedGroups();
  registerMaterializeEnumeratedShapes();
  registerPropagateHandleUpdates();
  registerSquashSliceUpdates();
  registerUnflattenNestedSymbols();
  registerUnwrapDecomposableOps();
  // Execution passes.
  registerBufferDeallocation();
  registerCollapseStaticallyShapedAllocations();
  registerConvertEncodingFunctions();
  registerCopyElision();
  registerExternalAllocations();
  registerInferenceInvariantCodeMotion();
  registerInsertMemBarriers();
  registerLowerIntrinsicsToCalls();
  registerOutlineAwaitRegions();
  // Transforms.
  registerApplyPDLPatterns();
  registerBisectGraph();
  registerCompileForDelegates();
  registerConstantPropagation();
  registerDecomposeComplex();
  registerDeduplicateConstantsAttrs();
  registerDefineGraphOutputIntents();
  registerDisallowInterpretedOps();
  registerElideBroadcast();
  registerElideLogicalCopies();
  registerElideReranking();
  registerFoldConstexprOps();
  QUIB::DebugInfo::registerInlineDebugInfoLocationScopes();
  registerInsertTargetSpec();
  registerInsertUDMLImports();
  registerIsolateExternalizedGraphs();
  registerMarkCompositeOpsForInlining();
  registerMarkMutableConstants();
  registerNormalizeCompositeOpAttrs();
  registerOutlineCompositeOps();
  registerPromoteHardwareBackedIOToGraphBoundaries();
  registerRemoveConstants();
  registerRemoveExternalizedGraphs();
  registerRemoveSymbolicTypes();
  registerReplaceDecomposableOps();
  QUIB::DebugInfo::registerReplaceLocationsWithDebugInfo();
  registerResolveImports();
  registerResolveInterpreterRopeGather();
  registerResolveLLOMappedComposite();
  registerResolveOutputMaps();
  registerSegmentDelegatedGraphs();
  registerSegmentForDelegates();
  registerStripIndependentStreamingAdapters();
  registerTypePropagation();
  registerUnflattenTorchModules();
  registerUpdateSignatureToHandles();
  QUIB::DebugInfo::registerVerifyUniqueDebugInfoRecordOps();
  // Program passes.
  registerExtractDelegateSymbols();
  registerExtractZulkFunctions();
  registerReplaceGetContextWithConstant();
  QUIB::Compiler::ZULK::registerResolveJumpLabels();
  QUIB::Compiler::ZULK::registerSimplifyZulkFunctions();
  // Versioning and intents.
  registerDowngradeToVersion();
  registerUpgradeToLatestVersion();
  // The dialects' own pass library (verify-intent-providers).
  mlir::tarsel::registerTarselDialectPasses();
  registerLocationSnapshotPass();
  // Frontend extensions.
  registerTorchImportFrontendExtension();
  // Registered a second time with the same factories, which the registry
  // accepts without change.
  registerConvertZULKToVisualization();
  registerConvertDebuginfoToVersionedLocations();
  registerExtractZulkFunctions();
  registerExtractDelegateSymbols();
}

} // namespace mlir::quibc
