// Option sets of the named pipelines, parsed from the option text of a
// pipeline element by MLIR's pass-option parser.
#ifndef QUIBC_PIPELINEOPTIONS_H
#define QUIBC_PIPELINEOPTIONS_H

#include "EnumeratedShape.h"

#include "mlir/Pass/PassOptions.h"

namespace mlir::quibc {

/// Shared with the options of the same names of `convert-vell-to-exec`.
inline constexpr bool kDefaultEmitReshapeFunctions = false;
inline constexpr bool kDefaultEmitPrepareFunctions = false;

inline constexpr llvm::StringLiteral kEnumeratedShapesDescription =
    "Materialize the given enumerated shapes into the graph as static-shaped functions. "
    "Example: 'main:(3x3;4x3),main:(4x3;4x3)'";

/// Options of `run-default-segmenter`, and one element of `compilers`.
struct ExternalRewriterOptions : PassPipelineOptions<ExternalRewriterOptions> {
  ExternalRewriterOptions() = default;
  ExternalRewriterOptions(const ExternalRewriterOptions &other) : ExternalRewriterOptions() {
    copyOptionValuesFrom(other);
  }
  ExternalRewriterOptions &operator=(const ExternalRewriterOptions &other) {
    copyOptionValuesFrom(other);
    return *this;
  }
  bool operator==(const ExternalRewriterOptions &other) const {
    return name == other.name && args == other.args;
  }

  Option<std::string> name{*this, "name",
                           llvm::cl::desc("The name of the external rewriter (to look up in "
                                          "the registry).")};
  Option<std::string> args{*this, "args",
                           llvm::cl::desc("The arguments to the rewriter needed to perform the "
                                          "requested task.")};
};

/// One element of `external-kernel-library`.
struct KernelLibraryOptions : PassPipelineOptions<KernelLibraryOptions> {
  KernelLibraryOptions() = default;
  KernelLibraryOptions(const KernelLibraryOptions &other) : KernelLibraryOptions() {
    copyOptionValuesFrom(other);
  }
  KernelLibraryOptions &operator=(const KernelLibraryOptions &other) {
    copyOptionValuesFrom(other);
    return *this;
  }
  bool operator==(const KernelLibraryOptions &other) const {
    return patternsDirPath == other.patternsDirPath && libraryName == other.libraryName;
  }

  Option<std::string> patternsDirPath{
      *this, "patterns-dir-path",
      llvm::cl::desc("Path to the directory containing PDL patterns for the kernel library")};
  Option<std::string> libraryName{*this, "library-name",
                                  llvm::cl::desc("Namespace for the kernel library")};
};

/// Options of `vell-to-zulk`, `vell-to-llir` and `llir-to-zulk`.
struct CompilePipelineOptions : PassPipelineOptions<CompilePipelineOptions> {
  ListOption<ExternalRewriterOptions> compilers{
      *this, "compilers",
      llvm::cl::desc("A list of compilers to use during delegate compilation.")};
  Option<bool> foldConstexprOps{
      *this, "fold-constexpr-ops",
      llvm::cl::desc("Const fold de-palletization op to speed up interpreter run"),
      llvm::cl::init(false)};
  Option<bool> requireFullDelegation{
      *this, "require-full-delegation",
      llvm::cl::desc("Require full delegation, i.e. disallow any ops being interpreted using "
                     "kernels"),
      llvm::cl::init(false)};
  Option<bool> enableEncodingFunctions{
      *this, "enable-encoding-functions",
      llvm::cl::desc("Lower graphs to encoding functions which encode work to run "
                     "asynchronously, if applicable."),
      llvm::cl::init(true)};
  Option<bool> enableKvtRuntime{
      *this, "enable-kvt-runtime",
      llvm::cl::desc("Enable KVT runtime mode to replace streaming delegate with KVT runtime "
                     "delegate for direct KVT execution."),
      llvm::cl::init(false)};
  Option<std::string> kvtPqxPath{*this, "kvt-pqx-path",
                                 llvm::cl::desc("Path to compiled KVT .pqx binary file")};
  Option<std::string> kvtMappingFile{*this, "kvt-mapping-file",
                                     llvm::cl::desc("Path to KVT I/O mapping JSON file")};
  Option<std::string> kvtAdapterMapFile{
      *this, "kvt-adapter-map-file",
      llvm::cl::desc("Path to JSON file containing adapter weight symbol map")};
  ListOption<KernelLibraryOptions> externalKernelLibrary{
      *this, "external-kernel-library",
      llvm::cl::desc("Dispatch calls to the given kernel library.")};
  Option<bool> enableEmitReshapeFunctions{
      *this, "enable-emit-reshape-functions",
      llvm::cl::desc("Emit reshape functions during VellToExec conversion."),
      llvm::cl::init(kDefaultEmitReshapeFunctions)};
  Option<bool> enableEmitPrepareFunctions{
      *this, "enable-emit-prepare-functions",
      llvm::cl::desc("Emit prepare functions during VellToExec conversion."),
      llvm::cl::init(kDefaultEmitPrepareFunctions)};
};

/// Options of `specialize-dynamic-shapes`.
struct EnumeratedShapesOptions : PassPipelineOptions<EnumeratedShapesOptions> {
  ListOption<EnumeratedShape> shapes{*this, "shapes",
                                     llvm::cl::desc(kEnumeratedShapesDescription)};
  Option<bool> createEntryPoints{
      *this, "create-entry-points",
      llvm::cl::desc("If true, create new entry points for each shape. If false, retain the "
                     "existing entry point(s) and generate logic to dispatch based in the "
                     "runtime shapes of the inputs."),
      llvm::cl::init(false)};
};

/// Options of `apply-rewrite-patterns`.
struct RewritePatternsOptions : PassPipelineOptions<RewritePatternsOptions> {
  ListOption<std::string> pdlFiles{*this, "pdl-files",
                                   llvm::cl::desc("List of PDL pattern files to load and apply")};
};

enum class MutableArgAction { hoistToArg = 0, insertOptimizationBarrier = 1 };

/// Options of `legalize-to-vell`, also handed to frontend extensions.
struct FrontendOptions : PassPipelineOptions<FrontendOptions> {
  ListOption<EnumeratedShape> enumeratedShapes{*this, "enumerated-shapes",
                                               llvm::cl::desc(kEnumeratedShapesDescription)};
  Option<MutableArgAction> mutableArgAction{
      *this, "mutable-arg-action",
      llvm::cl::desc("The action to take when we encounter a graph with constants marked as "
                     "'mutable'"),
      llvm::cl::init(MutableArgAction::insertOptimizationBarrier),
      llvm::cl::values(
          clEnumValN(MutableArgAction::hoistToArg, "hoistToArg",
                     "hoist mutable weights to graph arguments"),
          clEnumValN(MutableArgAction::insertOptimizationBarrier, "insertOptimizationBarrier",
                     "insert an optimization barrier after each mutable weight"))};
  ListOption<std::string> importSearchPaths{*this, "import-search-paths",
                                            llvm::cl::desc("Directories to search for imports.")};
  Option<bool> promoteBuffersToMutable{
      *this, "promote-buffers-to-mutable",
      llvm::cl::desc("Promote PyTorch buffers in function IO to use `Tarsel.handle` types."),
      llvm::cl::init(false)};
  Option<bool> isolateQelOps{
      *this, "isolate-qel-ops",
      llvm::cl::desc("Encloses qel dialect ops within tarsel.graph() if a qel op is decomposed "
                     "to multiple tarsel ops."),
      llvm::cl::init(false)};
  Option<std::string> sourceDialect{*this, "source-dialect",
                                    llvm::cl::desc("MLIR dialect of the input module."),
                                    llvm::cl::init("TorchImport")};
  Option<bool> enableDebugInfo{
      *this, "enable-debuginfo",
      llvm::cl::desc("Enable the debuginfo dialect (off by default)."), llvm::cl::init(false)};
};

} // namespace mlir::quibc

#endif
