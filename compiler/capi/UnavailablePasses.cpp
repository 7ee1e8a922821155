// The passes of UnavailablePasses.td, each built as a pass that fails when it
// runs. The change that builds a pass deletes its two lines here.
#include "CompilerPasses.h"

namespace mlir::quibc {

#define GEN_PASS_DEF_CONVERTAICODETOVLUMORA
#define GEN_PASS_DEF_CONVERTVELLTOEXEC
#define GEN_PASS_DEF_CONVERTVELLTOSCF
#define GEN_PASS_DEF_CONVERTDEBUGINFOTOVERSIONEDLOCATIONS
#define GEN_PASS_DEF_CONVERTEXECTOZULK
#define GEN_PASS_DEF_CONVERTFROMAICODE
#define GEN_PASS_DEF_CONVERTZULKTOVISUALIZATION
#define GEN_PASS_DEF_CONVERTTOAICODE
#define GEN_PASS_DEF_CONVERTVLUMORATOAICODE
#define GEN_PASS_DEF_INFEROUTPUTMAPPINGS
#define GEN_PASS_DEF_TORCHIMPORTTOVELL
#define GEN_PASS_DEF_ASAPSCHEDULE
#define GEN_PASS_DEF_CASTF32TOF16
#define GEN_PASS_DEF_CONVERTTOKVTRUNTIME
#define GEN_PASS_DEF_DEDUPLICATEGRAPHS
#define GEN_PASS_DEF_ELIMINATEREDUNDANTHANDLEOPS
#define GEN_PASS_DEF_ENUMERATEDSHAPEENTRYPOINTS
#define GEN_PASS_DEF_ENUMERATEDSHAPEENTRYPOINTSFROMARGATTRS
#define GEN_PASS_DEF_FLATTENNESTEDSYMBOLS
#define GEN_PASS_DEF_FOLDTRANSPOSERESHAPE
#define GEN_PASS_DEF_FUSECONVANDBATCHNORM
#define GEN_PASS_DEF_FUSEGELUTANHAPPROXIMATION
#define GEN_PASS_DEF_INLINEISOLATEDGROUPS
#define GEN_PASS_DEF_MATERIALIZEENUMERATEDSHAPES
#define GEN_PASS_DEF_PROPAGATEHANDLEUPDATES
#define GEN_PASS_DEF_SQUASHSLICEUPDATES
#define GEN_PASS_DEF_UNFLATTENNESTEDSYMBOLS
#define GEN_PASS_DEF_UNWRAPDECOMPOSABLEOPS
#define GEN_PASS_DEF_BUFFERDEALLOCATION
#define GEN_PASS_DEF_COLLAPSESTATICALLYSHAPEDALLOCATIONS
#define GEN_PASS_DEF_CONVERTENCODINGFUNCTIONS
#define GEN_PASS_DEF_COPYELISION
#define GEN_PASS_DEF_EXTERNALALLOCATIONS
#define GEN_PASS_DEF_INFERENCEINVARIANTCODEMOTION
#define GEN_PASS_DEF_INSERTMEMBARRIERS
#define GEN_PASS_DEF_LOWERINTRINSICSTOCALLS
#define GEN_PASS_DEF_OUTLINEAWAITREGIONS
#define GEN_PASS_DEF_APPLYPDLPATTERNS
#define GEN_PASS_DEF_BISECTGRAPH
#define GEN_PASS_DEF_COMPILEFORDELEGATES
#define GEN_PASS_DEF_CONSTANTPROPAGATION
#define GEN_PASS_DEF_DECOMPOSECOMPLEX
#define GEN_PASS_DEF_DEDUPLICATECONSTANTSATTRS
#define GEN_PASS_DEF_DEFINEGRAPHOUTPUTINTENTS
#define GEN_PASS_DEF_DISALLOWINTERPRETEDOPS
#define GEN_PASS_DEF_ELIDEBROADCAST
#define GEN_PASS_DEF_ELIDELOGICALCOPIES
#define GEN_PASS_DEF_ELIDERERANKING
#define GEN_PASS_DEF_FOLDCONSTEXPROPS
#define GEN_PASS_DEF_INSERTTARGETSPEC
#define GEN_PASS_DEF_INSERTUDMLIMPORTS
#define GEN_PASS_DEF_ISOLATEEXTERNALIZEDGRAPHS
#define GEN_PASS_DEF_MARKCOMPOSITEOPSFORINLINING
#define GEN_PASS_DEF_MARKMUTABLECONSTANTS
#define GEN_PASS_DEF_NORMALIZECOMPOSITEOPATTRS
#define GEN_PASS_DEF_OUTLINECOMPOSITEOPS
#define GEN_PASS_DEF_PROMOTEHARDWAREBACKEDIOTOGRAPHBOUNDARIES
#define GEN_PASS_DEF_REMOVECONSTANTS
#define GEN_PASS_DEF_REMOVEEXTERNALIZEDGRAPHS
#define GEN_PASS_DEF_REMOVESYMBOLICTYPES
#define GEN_PASS_DEF_REPLACEDECOMPOSABLEOPS
#define GEN_PASS_DEF_RESOLVEIMPORTS
#define GEN_PASS_DEF_RESOLVEINTERPRETERROPEGATHER
#define GEN_PASS_DEF_RESOLVELLOMAPPEDCOMPOSITE
#define GEN_PASS_DEF_RESOLVEOUTPUTMAPS
#define GEN_PASS_DEF_SEGMENTDELEGATEDGRAPHS
#define GEN_PASS_DEF_SEGMENTFORDELEGATES
#define GEN_PASS_DEF_STRIPINDEPENDENTSTREAMINGADAPTERS
#define GEN_PASS_DEF_TYPEPROPAGATION
#define GEN_PASS_DEF_UNFLATTENTORCHMODULES
#define GEN_PASS_DEF_UPDATESIGNATURETOHANDLES
#define GEN_PASS_DEF_EXTRACTDELEGATESYMBOLS
#define GEN_PASS_DEF_EXTRACTZULKFUNCTIONS
#define GEN_PASS_DEF_REPLACEGETCONTEXTWITHCONSTANT
#define GEN_PASS_DEF_RESOLVEJUMPLABELS
#define GEN_PASS_DEF_SIMPLIFYZULKFUNCTIONS
#define GEN_PASS_DEF_DOWNGRADETOVERSION
#define GEN_PASS_DEF_UPGRADETOLATESTVERSION
#define GEN_PASS_DEF_ADDUNIQUEID
#include "UnavailablePasses.h.inc"

namespace {

/// A declared pass whose implementation has not been built: running it fails
/// with a diagnostic naming it, so that a pipeline that needs it stops
/// cleanly instead of silently skipping a stage.
template <template <typename> class BaseT>
class UnavailablePass : public BaseT<UnavailablePass<BaseT>> {
public:
  using Base = BaseT<UnavailablePass<BaseT>>;
  using Base::Base;

  void runOnOperation() override {
    this->getOperation()->emitError()
        << "pass '" << this->getArgument() << "' is not available: it has not been built yet";
    this->signalPassFailure();
  }
};

} // namespace

template class UnavailablePass<impl::ConvertAICodeToVLumoraBase>;
template class UnavailablePass<impl::ConvertVellToExecBase>;
template class UnavailablePass<impl::ConvertVellToSCFBase>;
template class UnavailablePass<impl::ConvertDebuginfoToVersionedLocationsBase>;
template class UnavailablePass<impl::ConvertExecToZULKBase>;
template class UnavailablePass<impl::ConvertFromAICodeBase>;
template class UnavailablePass<impl::ConvertZULKToVisualizationBase>;
template class UnavailablePass<impl::ConvertToAICodeBase>;
template class UnavailablePass<impl::ConvertVLumoraToAICodeBase>;
template class UnavailablePass<impl::InferOutputMappingsBase>;
template class UnavailablePass<impl::TorchImportToVellBase>;
template class UnavailablePass<impl::AsapScheduleBase>;
template class UnavailablePass<impl::CastF32ToF16Base>;
template class UnavailablePass<impl::ConvertToKvtRuntimeBase>;
template class UnavailablePass<impl::DeduplicateGraphsBase>;
template class UnavailablePass<impl::EliminateRedundantHandleOpsBase>;
template class UnavailablePass<impl::EnumeratedShapeEntryPointsBase>;
template class UnavailablePass<impl::EnumeratedShapeEntryPointsFromArgAttrsBase>;
template class UnavailablePass<impl::FlattenNestedSymbolsBase>;
template class UnavailablePass<impl::FoldTransposeReshapeBase>;
template class UnavailablePass<impl::FuseConvAndBatchNormBase>;
template class UnavailablePass<impl::FuseGeluTanhApproximationBase>;
template class UnavailablePass<impl::InlineIsolatedGroupsBase>;
template class UnavailablePass<impl::MaterializeEnumeratedShapesBase>;
template class UnavailablePass<impl::PropagateHandleUpdatesBase>;
template class UnavailablePass<impl::SquashSliceUpdatesBase>;
template class UnavailablePass<impl::UnflattenNestedSymbolsBase>;
template class UnavailablePass<impl::UnwrapDecomposableOpsBase>;
template class UnavailablePass<impl::BufferDeallocationBase>;
template class UnavailablePass<impl::CollapseStaticallyShapedAllocationsBase>;
template class UnavailablePass<impl::ConvertEncodingFunctionsBase>;
template class UnavailablePass<impl::CopyElisionBase>;
template class UnavailablePass<impl::ExternalAllocationsBase>;
template class UnavailablePass<impl::InferenceInvariantCodeMotionBase>;
template class UnavailablePass<impl::InsertMemBarriersBase>;
template class UnavailablePass<impl::LowerIntrinsicsToCallsBase>;
template class UnavailablePass<impl::OutlineAwaitRegionsBase>;
template class UnavailablePass<impl::ApplyPDLPatternsBase>;
template class UnavailablePass<impl::BisectGraphBase>;
template class UnavailablePass<impl::CompileForDelegatesBase>;
template class UnavailablePass<impl::ConstantPropagationBase>;
template class UnavailablePass<impl::DecomposeComplexBase>;
template class UnavailablePass<impl::DeduplicateConstantsAttrsBase>;
template class UnavailablePass<impl::DefineGraphOutputIntentsBase>;
template class UnavailablePass<impl::DisallowInterpretedOpsBase>;
template class UnavailablePass<impl::ElideBroadcastBase>;
template class UnavailablePass<impl::ElideLogicalCopiesBase>;
template class UnavailablePass<impl::ElideRerankingBase>;
template class UnavailablePass<impl::FoldConstexprOpsBase>;
template class UnavailablePass<impl::InsertTargetSpecBase>;
template class UnavailablePass<impl::InsertUDMLImportsBase>;
template class UnavailablePass<impl::IsolateExternalizedGraphsBase>;
template class UnavailablePass<impl::MarkCompositeOpsForInliningBase>;
template class UnavailablePass<impl::MarkMutableConstantsBase>;
template class UnavailablePass<impl::NormalizeCompositeOpAttrsBase>;
template class UnavailablePass<impl::OutlineCompositeOpsBase>;
template class UnavailablePass<impl::PromoteHardwareBackedIOToGraphBoundariesBase>;
template class UnavailablePass<impl::RemoveConstantsBase>;
template class UnavailablePass<impl::RemoveExternalizedGraphsBase>;
template class UnavailablePass<impl::RemoveSymbolicTypesBase>;
template class UnavailablePass<impl::ReplaceDecomposableOpsBase>;
template class UnavailablePass<impl::ResolveImportsBase>;
template class UnavailablePass<impl::ResolveInterpreterRopeGatherBase>;
template class UnavailablePass<impl::ResolveLLOMappedCompositeBase>;
template class UnavailablePass<impl::ResolveOutputMapsBase>;
template class UnavailablePass<impl::SegmentDelegatedGraphsBase>;
template class UnavailablePass<impl::SegmentForDelegatesBase>;
template class UnavailablePass<impl::StripIndependentStreamingAdaptersBase>;
template class UnavailablePass<impl::TypePropagationBase>;
template class UnavailablePass<impl::UnflattenTorchModulesBase>;
template class UnavailablePass<impl::UpdateSignatureToHandlesBase>;
template class UnavailablePass<impl::ExtractDelegateSymbolsBase>;
template class UnavailablePass<impl::ExtractZulkFunctionsBase>;
template class UnavailablePass<impl::ReplaceGetContextWithConstantBase>;
template class UnavailablePass<impl::DowngradeToVersionBase>;
template class UnavailablePass<impl::UpgradeToLatestVersionBase>;
template class UnavailablePass<impl::AddUniqueIDBase>;

} // namespace mlir::quibc
