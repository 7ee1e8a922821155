// Declarations of the compiler's passes that are not built yet. Each is
// built as an unavailable pass (UnavailablePasses.cpp): running it fails with
// "pass '<argument>' is not available: it has not been built yet", so that a
// pipeline that needs it stops cleanly instead of skipping a stage.
//
// A pass that is built is declared where it is built: in the Passes.td of its
// library (compiler/passes/<stage>/, compiler/conversions/<from>-to-<to>/,
// compiler/serialization/, or a dialect's folder), which also registers it.
// The change that builds a pass moves its entry from here, unchanged, into
// that file, deletes its lines in UnavailablePasses.cpp, and puts the
// library's registration where CompilerPasses.cpp registered the pass.

#ifndef QUIBC_UNAVAILABLE_PASSES
#define QUIBC_UNAVAILABLE_PASSES

include "mlir/Pass/PassBase.td"

def ConvertAICodeToVLumora : Pass<"convert-aicode-to-vlumora", "::mlir::ModuleOp"> {
  let summary = "Convert the versioned dialect aicode to vlumora.";
}

def ConvertVellToExec : Pass<"convert-vell-to-exec", "::mlir::ModuleOp"> {
  let summary = "Legalize Tarsel IR to Exec IR dialect.";
  let options = [
    Option<"enableEmitReshapeFunctions", "enable-emit-reshape-functions", "bool", /*default=*/"::mlir::quibc::kDefaultEmitReshapeFunctions",
           "Emit reshape functions during VellToExec conversion.">,
    Option<"enableEmitPrepareFunctions", "enable-emit-prepare-functions", "bool", /*default=*/"::mlir::quibc::kDefaultEmitPrepareFunctions",
           "Emit prepare functions during VellToExec conversion.">
  ];
}

def ConvertVellToSCF : Pass<"convert-vell-to-scf"> {
  let summary = "Legalize Tarsel control flow to builtin SCF dialect.";
}

def ConvertDebuginfoToVersionedLocations : Pass<"convert-debuginfo-to-versioned-locations", "::mlir::ModuleOp"> {
  let summary = "Convert debuginfo locations to their versioned form.";
}

def ConvertExecToZULK : Pass<"convert-exec-to-zulk", "::mlir::ModuleOp"> {
  let summary = "Legalize Exec IR to ZULK IR dialect.";
}

def ConvertFromAICode : Pass<"convert-from-aicode", "::mlir::ModuleOp"> {
  let summary = "Convert the versioned dialect aicode to the compiler's dialects.";
}

def ConvertZULKToVisualization : Pass<"convert-zulk-to-visualization", "::mlir::ModuleOp"> {
  let summary = "Convert ZULK IR to the visualization dialect.";
}

def ConvertToAICode : Pass<"convert-to-aicode", "::mlir::ModuleOp"> {
  let summary = "Convert the compiler's dialects to the versioned dialect aicode.";
}

def ConvertVLumoraToAICode : Pass<"convert-vlumora-to-aicode", "::mlir::ModuleOp"> {
  let summary = "Convert the versioned dialect vlumora to aicode.";
}

def InferOutputMappings : Pass<"infer-output-mappings", "::mlir::ModuleOp"> {
  let summary = "Infer output mappings between pipeline stages";
}

def TorchImportToVell : Pass<"convert-torchimport-to-vell", "::mlir::ModuleOp"> {
  let summary = "Convert TorchImport IR to Tarsel IR.";
}

def AsapSchedule : Pass<"schedule-asap"> {
  let summary = "";
}

def CastF32ToF16 : Pass<"cast-f32-ops-to-f16", "::mlir::ModuleOp"> {
  let summary = "Cast float32 operations to float16.";
}

def ConvertToKvtRuntime : Pass<"convert-to-kvt-runtime", "::mlir::ModuleOp"> {
  let summary = "Converts BreltGraph delegates to KVT for direct KVT execution";
  let options = [
    Option<"from", "from", "std::string", /*default=*/"\"\"",
           "Delegate kind to convert from.">,
    Option<"to", "to", "std::string", /*default=*/"\"\"",
           "Delegate kind to convert to.">,
    Option<"pqxPath", "pqx-path", "std::string", /*default=*/"\"\"",
           "Path to compiled KVT .pqx binary file">,
    Option<"mappingFile", "mapping-file", "std::string", /*default=*/"\"\"",
           "Path to KVT I/O mapping JSON file">,
    Option<"adapterMapFile", "adapter-map-file", "std::string", /*default=*/"\"\"",
           "Path to JSON file containing adapter weight symbol map">
  ];
}

def DeduplicateGraphs : Pass<"deduplicate-graphs", "::mlir::ModuleOp"> {
  let summary = "Merges structurally identical tarsel.graph definitions.";
}

def EliminateRedundantHandleOps : Pass<"elim-redundant-handle-ops"> {
  let summary = "Eliminates redundant tarsel.write_handle operations.";
}

def EnumeratedShapeEntryPoints : Pass<"enumerated-shape-entry-points", "::mlir::ModuleOp"> {
  let summary = "Duplicate an entry point, specializing for certain static shapes";
  let options = [
    ListOption<"shapes", "shapes", "::mlir::quibc::EnumeratedShape",
               "Materialize the given enumerated shapes into the graph as static-shaped functions. Example: 'main:(3x3;4x3),main:(4x3;4x3)'">
  ];
}

def EnumeratedShapeEntryPointsFromArgAttrs : Pass<"enumerated-shape-entry-points-from-arg-attrs", "::mlir::ModuleOp"> {
  let summary = "Duplicate a graph entry point, specializing for static shapes declared via tarsel.enumerated_shapes arg attributes";
}

def FlattenNestedSymbols : Pass<"flatten-nested-symbols", "::mlir::ModuleOp"> {
  let summary = "Flatten nested symbol tables into the module.";
}

def FoldTransposeReshape : Pass<"fold-transpose-reshape"> {
  let summary = "Folds reshape/transpose chains into equivalent single ops.";
}

def FuseConvAndBatchNorm : Pass<"fuse-conv-and-batch-norm"> {
  let summary = "Fuse conv and batch norm.";
}

def FuseGeluTanhApproximation : Pass<"fuse-gelu-tanh-approximation"> {
  let summary = "Fuse the tanh-approximate GELU decomposition into a single tarsel.gelu op.";
}

def InlineIsolatedGroups : Pass<"inline-isolated-groups"> {
  let summary = "Inlines regions of isolated groups into their parents.";
}

def MaterializeEnumeratedShapes : Pass<"materialize-enumerated-shapes", "::mlir::ModuleOp"> {
  let summary = "Add logic to dispatch a function with statically-shaped realizations of the inputs.";
  let options = [
    ListOption<"shapes", "shapes", "::mlir::quibc::EnumeratedShape",
               "Materialize the given enumerated shapes into the graph as static-shaped functions. Example: 'main:(3x3;4x3),main:(4x3;4x3)'">
  ];
}

def PropagateHandleUpdates : Pass<"propagate-handle-updates"> {
  let summary = "Propagate handle updates through the graph.";
}

def SquashSliceUpdates : Pass<"squash-slice-updates"> {
  let summary = "Squashes slice/slice_update chains into a single slice_update.";
}

def UnflattenNestedSymbols : Pass<"unflatten-nested-symbols", "::mlir::ModuleOp"> {
  let summary = "Restore nested symbol tables flattened before.";
}

def UnwrapDecomposableOps : Pass<"unwrap-decomposable-ops", "::mlir::ModuleOp"> {
  let summary = "Unwrap decomposable ops.";
}

def BufferDeallocation : Pass<"buffer-deallocation"> {
  let summary = "Insert deallocation ops to end the lifetime of allocated buffers";
}

def CollapseStaticallyShapedAllocations : Pass<"collapse-statically-shaped-allocs"> {
  let summary = "Collapse multiple statically shaped allocations into a single allocation.";
}

def ConvertEncodingFunctions : Pass<"convert-encoding-functions"> {
  let summary = "Convert synchronous Exec functions to encoding functions.";
}

def CopyElision : Pass<"copy-elision"> {
  let summary = "Remove unnecessary copies";
}

def ExternalAllocations : Pass<"external-allocations", "::mlir::ModuleOp"> {
  let summary = "Externalize static memory allocations from init functions";
}

def InferenceInvariantCodeMotion : Pass<"inference-invariant-code-motion", "::mlir::ModuleOp"> {
  let summary = "Move inference-invariant operations to context initialization";
}

def InsertMemBarriers : Pass<"insert-mem-barriers"> {
  let summary = "Insert memory barriers for asynchronous compute stream execution";
}

def LowerIntrinsicsToCalls : Pass<"lower-exec-intrinsics-to-calls"> {
  let summary = "Lowers Exec intrinsic operations to exec.call operations.";
}

def OutlineAwaitRegions : Pass<"outline-await-regions", "::mlir::ModuleOp"> {
  let summary = "Extract the regions of `await` ops into their own private functions.";
}

def ApplyPDLPatterns : Pass<"apply-pdl-patterns", "::mlir::ModuleOp"> {
  let summary = "Apply pattern-matching and replacement from PDL patterns.";
  let options = [
    ListOption<"pdlFiles", "pdl-files", "std::string",
               "List of PDL pattern files to load and apply">
  ];
}

def BisectGraph : Pass<"bisect-graph", "::mlir::ModuleOp"> {
  let summary = "Bisect a graph.";
}

def CompileForDelegates : Pass<"compile-for-delegates", "::mlir::ModuleOp"> {
  let summary = "Invoke delegate compilers on the module.";
}

def ConstantPropagation : Pass<"constant-propagation", "::mlir::ModuleOp"> {
  let summary = "Propagate constants.";
}

def DecomposeComplex : Pass<"decompose-complex", "::mlir::ModuleOp"> {
  let summary = "Decompose operations on complex tensors into operations on real-valued tensors.";
}

def DeduplicateConstantsAttrs : Pass<"deduplicate-constants-attrs", "::mlir::ModuleOp"> {
  let summary = "Deduplicate constant attributes";
}

def DefineGraphOutputIntents : Pass<"define-graph-output-intents", "::mlir::ModuleOp"> {
  let summary = "Define the intents of graph outputs.";
}

def DisallowInterpretedOps : Pass<"disallow-interpreted-ops"> {
  let summary = "Fail compilation if any operation is being interpreted (i.e., not delegated)";
}

def ElideBroadcast : Pass<"vell-elide-broadcast"> {
  let summary = "Set of passes to remove unnecessary broadcast ops in Tarsel Dialect.";
}

def ElideLogicalCopies : Pass<"elide-logical-copies"> {
  let summary = "Optimize the graph by collapsing or eliding logical copies.";
}

def ElideReranking : Pass<"vell-elide-reranking"> {
  let summary = "Remove unnecessary reranking ops in Tarsel Dialect.";
}

def FoldConstexprOps : Pass<"fold-constexpr-ops", "::mlir::ModuleOp"> {
  let summary = "Constant fold 'constexpr' operations (i.e., quantization ops).";
}

def InsertTargetSpec : Pass<"insert-target-spec", "::mlir::ModuleOp"> {
  let summary = "Insert the target description into the module.";
  let options = [
    Option<"targetTriple", "target-triple", "std::string", /*default=*/"\"\"",
           "Target triple.">,
    Option<"targetSoc", "target-soc", "std::string", /*default=*/"\"\"",
           "Target system on chip.">,
    Option<"targetDelegate", "target-delegate", "std::string", /*default=*/"\"\"",
           "Target delegate.">,
    Option<"compilation", "compilation", "std::string", /*default=*/"\"\"",
           "Compilation kind: full, partial or finalized.">
  ];
}

def InsertUDMLImports : Pass<"insert-udml-imports", "::mlir::ModuleOp"> {
  let summary = "Inserts import statements into the IR.";
  let options = [
    ListOption<"imports", "imports", "std::string",
               "Names of the kernel libraries to import.">
  ];
}

def IsolateExternalizedGraphs : Pass<"isolate-externalized-graphs", "::mlir::ModuleOp"> {
  let summary = "Isolate externalized graphs.";
}

def MarkCompositeOpsForInlining : Pass<"mark-composite-ops-for-inlining", "::mlir::ModuleOp"> {
  let summary = "Remove the noinline property from tarsel.graph ops that are tagged as composite ops.";
}

def MarkMutableConstants : Pass<"mark-mutable-constants", "::mlir::ModuleOp"> {
  let summary = "Mark mutable constants.";
}

def NormalizeCompositeOpAttrs : Pass<"normalize-composite-op-attrs", "::mlir::ModuleOp"> {
  let summary = "Add op_attrs DictionaryAttr to composite ops from their op_attributes string.";
}

def OutlineCompositeOps : Pass<"outline-composite-ops", "::mlir::ModuleOp"> {
  let summary = "Outline composite ops.";
}

def PromoteHardwareBackedIOToGraphBoundaries : Pass<"promote-hardware-backed-io-to-graph-boundaries", "::mlir::ModuleOp"> {
  let summary = "Promote hardware-backed tensor I/O to graph boundaries where possible.";
}

def RemoveConstants : Pass<"remove-constants", "::mlir::ModuleOp"> {
  let summary = "Remove constants.";
}

def RemoveExternalizedGraphs : Pass<"remove-externalized-graphs", "::mlir::ModuleOp"> {
  let summary = "Remove graphs that are marked `externalize`";
}

def RemoveSymbolicTypes : Pass<"remove-symbolic-types", "::mlir::ModuleOp"> {
  let summary = "Remove symbolic types.";
}

def ReplaceDecomposableOps : Pass<"replace-decomposable-ops", "::mlir::ModuleOp"> {
  let summary = "Replace decomposable ops by the ops in their decomposable region.";
}

def ResolveImports : Pass<"resolve-imports", "::mlir::ModuleOp"> {
  let summary = "Resolve imports into the relevant IR";
  let options = [
    ListOption<"searchPaths", "search-paths", "std::string",
               "Directories to search for imports.">
  ];
}

def ResolveInterpreterRopeGather : Pass<"resolve-interpreter-rope-gather", "::mlir::ModuleOp"> {
  let summary = "Resolve rope_cached_cos_sin_gather composite to an interpreter isolated group.";
}

def ResolveLLOMappedComposite : Pass<"resolve-llo-mapped-composites", "::mlir::ModuleOp"> {
  let summary = "Resolve composite ops mapped to LLO functions.";
}

def ResolveOutputMaps : Pass<"resolve-output-maps", "::mlir::ModuleOp"> {
  let summary = "Resolve ambiguous output mappings by removing duplicates";
  let options = [
    Option<"sourceLevel", "source-level", "std::string", /*default=*/"\"\"",
           "Stage whose output mappings are resolved.">
  ];
}

def SegmentDelegatedGraphs : Pass<"segment-delegated-graphs", "::mlir::ModuleOp"> {
  let summary = "Segment delegated graphs.";
}

def SegmentForDelegates : Pass<"segment-for-delegates", "::mlir::ModuleOp"> {
  let summary = "Segment the graph for delegates in an implementation-defined manner.";
}

def StripIndependentStreamingAdapters : Pass<"strip-independent-streaming-adapters", "::mlir::ModuleOp"> {
  let summary = "Strip graphs for independent adapters which are handled by the streaming delegate";
}

def TypePropagation : Pass<"type-propagation", "::mlir::ModuleOp"> {
  let summary = "Propagates static type information replacing dynamic types";
}

def UnflattenTorchModules : Pass<"unflatten-torch-modules", "::mlir::ModuleOp"> {
  let summary = "Unflatten Torch modules.";
}

def UpdateSignatureToHandles : Pass<"update-signature-to-handles", "::mlir::ModuleOp"> {
  let summary = "Convert function signatures with aliased inputs/outputs to handle types.";
  let options = [
    ListOption<"functionIoAliases", "function-io-aliases", "std::string",
               "Aliased function inputs and outputs.">
  ];
}

def ExtractDelegateSymbols : Pass<"extract-delegate-symbols", "::mlir::ModuleOp"> {
  let summary = "Extract delegate symbols.";
}

def ExtractZulkFunctions : Pass<"extract-zulk-functions", "::mlir::ModuleOp"> {
  let summary = "Extract the named ZULK functions.";
  let options = [
    ListOption<"functionNames", "function-names", "std::string",
               "Names of the functions to extract.">
  ];
}

def ReplaceGetContextWithConstant : Pass<"replace-get-context-with-constant", "::mlir::ModuleOp"> {
  let summary = "Replace get_context with a constant.";
}

def DowngradeToVersion : Pass<"downgrade-to-version", "::mlir::ModuleOp"> {
  let summary = "Downgrade versioned IR to an older version.";
}

def UpgradeToLatestVersion : Pass<"upgrade-to-latest-version", "::mlir::ModuleOp"> {
  let summary = "Upgrade versioned IR to the latest version.";
}

def AddUniqueID : Pass<"add-unique-id", "::mlir::ModuleOp"> {
  let summary = "Attach a unique identifier to each operation's Location.";
  let options = [
    Option<"tag", "tag", "std::string", /*default=*/"\"unique\"",
           "String tag to identify the locations added by this pass">,
    Option<"replaceExisting", "replace-existing", "bool", /*default=*/"false",
           "Replace existing unique IDs with the same tag instead of appending">
  ];
}

#endif // QUIBC_UNAVAILABLE_PASSES
