// The slots of the function table and `quibc_initialize`.

#include "quibc/QuibcFunctionTable.h"

#include "BytecodeBlob.h"
#include "CompilerContext.h"
#include "CompilerPasses.h"
#include "CompilerServices.h"
#include "ExternalRewriter.h"
#include "FatalUsage.h"
#include "GlobalOptions.h"
#include "ModuleHandle.h"
#include "PipelineRun.h"
#include "ProgramMetadata.h"

#include "compiler/serialization/DebugInfoWriter.h"

#include "mlir/IR/AsmState.h"
#include "mlir/IR/BuiltinDialect.h"
#include "mlir/IR/DialectResourceBlobManager.h"
#include "llvm/Support/ErrorHandling.h"
#include "llvm/Support/raw_ostream.h"

#include <atomic>
#include <mutex>

namespace mlir::quibc {

void fatalUsageError(llvm::StringRef message) { llvm::reportFatalUsageError(message); }

namespace {

constexpr uint32_t kLatestDialectVersion = 20260409;

std::string text(const char *data, size_t size) {
  return data ? std::string(data, size) : std::string();
}

/// An empty handle that a failed parse or write can leave behind is reported
/// and refused; it does not end the process.
void reportEmptyHandle(llvm::StringRef message) { llvm::errs() << message << "\n"; }

MLIRContext *unwrap(quibc_context_t context) {
  return reinterpret_cast<MLIRContext *>(requireHandle(context, kNullContextMessage));
}

GlobalOptionsRecord *unwrap(quibc_global_options_t options) {
  return reinterpret_cast<GlobalOptionsRecord *>(requireHandle(options, kNullOptionsMessage));
}

ExternalRewriterRecord *unwrap(quibc_external_rewriter_t rewriter) {
  return reinterpret_cast<ExternalRewriterRecord *>(requireHandle(rewriter, kNullRewriterMessage));
}

PayloadWrapper *unwrap(quibc_external_rewriter_payload_t payload) {
  return reinterpret_cast<PayloadWrapper *>(requireHandle(payload, kNullPayloadMessage));
}

PassDescriptor *unwrap(quibc_pass_t pass) {
  return reinterpret_cast<PassDescriptor *>(requireHandle(pass, kNullPassMessage));
}

ProgramMetadataRecord *unwrap(quibc_program_metadata_t metadata) {
  return reinterpret_cast<ProgramMetadataRecord *>(metadata);
}

std::optional<ModuleOp> unwrapModule(quibc_module_t module) {
  if (!module) {
    reportEmptyHandle(kNullModuleMessage);
    return std::nullopt;
  }
  return ModuleOp::getFromOpaquePointer(module);
}

quibc_module_t wrap(OwningOpRef<ModuleOp> module) {
  return module ? static_cast<quibc_module_t>(const_cast<void *>(module.release().getAsOpaquePointer())) : nullptr;
}

template <typename Handle>
Handle *requireAddress(Handle *address, llvm::StringRef message) {
  return requireHandle(address, message);
}

// ---- bytecode blobs --------------------------------------------------------

quibc_bytecode_blob_t blobCreate() { return createOwnedBlob(); }

bool blobDestroy(quibc_bytecode_blob_t *blob) {
  requireAddress(blob, kNullBlobMessage);
  if (!*blob) {
    reportEmptyHandle(kNullBlobMessage);
    return false;
  }
  return destroyBlob(blob);
}

bool blobSetBuffer(quibc_bytecode_blob_t blob, const void *data, size_t size) {
  if (!blob) {
    reportEmptyHandle(kNullBlobMessage);
    return false;
  }
  BlobBuffer *buffer = ownedBlobBuffer(blob);
  return buffer && buffer->setData(data, size);
}

void blobGetBuffer(quibc_bytecode_blob_t blob, const void **data, size_t *size) {
  if (!blob) {
    reportEmptyHandle(kNullBlobMessage);
    *data = nullptr;
    *size = 0;
    return;
  }
  getBlobBytes(blob, data, size);
}

bool blobSetDeleter(quibc_bytecode_blob_t blob, void *context, quibc_release_callback_t release) {
  if (!blob) {
    reportEmptyHandle(kNullBlobMessage);
    return false;
  }
  BlobBuffer *buffer = ownedBlobBuffer(blob);
  return buffer && buffer->setRelease(release, context);
}

/// Takes the buffer out of a blob given to a consuming slot; null (after a
/// message) for an empty handle.
std::unique_ptr<BlobBuffer> takeBlob(quibc_bytecode_blob_t *blob) {
  requireAddress(blob, kNullBlobMessage);
  if (!*blob) {
    reportEmptyHandle(kNullBlobMessage);
    return nullptr;
  }
  return consumeBlob(blob);
}

// ---- program metadata ------------------------------------------------------

bool readMetadata(quibc_context_t context, quibc_bytecode_blob_t *blob,
                  quibc_program_metadata_t metadata, bool detailed) {
  MLIRContext *mlirContext = unwrap(context);
  std::unique_ptr<BlobBuffer> buffer = takeBlob(blob);
  if (!buffer)
    return false;
  const CompilerServices &services = compilerServices();
  if (!services.readProgramMetadata) {
    emitError(UnknownLoc::get(mlirContext))
        << "failed to read program metadata: the metadata reader has not been built yet";
    return false;
  }
  ProgramMetadataRecord result;
  if (failed(services.readProgramMetadata(mlirContext, buffer->bufferRef(), detailed, result)))
    return false;
  if (detailed) {
    result.sortDetails();
  } else {
    result.storageTypes.clear();
    result.computeTypes.clear();
    result.operationDistribution.clear();
  }
  *unwrap(metadata) = std::move(result);
  return true;
}

bool readProgramMetadata(quibc_context_t context, quibc_bytecode_blob_t *blob,
                         quibc_program_metadata_t metadata) {
  return readMetadata(context, blob, metadata, /*detailed=*/false);
}

bool readDetailedProgramMetadata(quibc_context_t context, quibc_bytecode_blob_t *blob,
                                 quibc_program_metadata_t metadata) {
  return readMetadata(context, blob, metadata, /*detailed=*/true);
}

quibc_program_metadata_t metadataCreate() {
  return reinterpret_cast<quibc_program_metadata_t>(new ProgramMetadataRecord());
}

void metadataDestroy(quibc_program_metadata_t metadata) { delete unwrap(metadata); }

int64_t getVersion(quibc_program_metadata_t metadata) { return unwrap(metadata)->version; }

uint32_t getLatestDialectVersion() { return kLatestDialectVersion; }

uint32_t getGraphCount(quibc_program_metadata_t metadata) {
  return static_cast<uint32_t>(unwrap(metadata)->graphs.size());
}

void sendString(const std::string &value, void *context, quibc_string_callback_t callback) {
  callback(context, value.c_str(), value.size());
}

const GraphDescriptionRecord &graphAt(quibc_program_metadata_t metadata, uint64_t graph,
                                      const char *slot) {
  const ProgramMetadataRecord &record = *unwrap(metadata);
  if (graph >= record.graphs.size())
    llvm::reportFatalUsageError(llvm::Twine("Graph index out of bounds in ") + slot);
  return record.graphs[graph];
}

template <typename List>
const auto &entryAt(const List &list, uint64_t index, const char *kind, const char *slot) {
  if (index >= list.size())
    llvm::reportFatalUsageError(llvm::Twine(kind) + " index out of bounds in " + slot);
  return list[index];
}

void getName(quibc_program_metadata_t metadata, uint64_t graph, void *context,
             quibc_string_callback_t callback) {
  sendString(graphAt(metadata, graph, "get_name").name, context, callback);
}

// Slots that read one list of one graph.
#define QUIBC_GRAPH_LIST_SLOTS(KIND, Kind, kind)                                                 \
  uint32_t get##Kind##Count(quibc_program_metadata_t metadata, uint64_t graph) {                 \
    return static_cast<uint32_t>(                                                                \
        graphAt(metadata, graph, "get_" #kind "_count").kind##Names.size());                     \
  }                                                                                              \
  void get##Kind##Name(quibc_program_metadata_t metadata, uint64_t graph, uint64_t index,        \
                       void *context, quibc_string_callback_t callback) {                        \
    const auto &names = graphAt(metadata, graph, "get_" #kind "_name").kind##Names;              \
    sendString(entryAt(names, index, KIND, "get_" #kind "_name"), context, callback);            \
  }                                                                                              \
  void get##Kind##Type(quibc_program_metadata_t metadata, uint64_t graph, uint64_t index,        \
                       void *context, quibc_string_callback_t callback) {                        \
    const auto &types = graphAt(metadata, graph, "get_" #kind "_type").kind##Types;              \
    sendString(entryAt(types, index, KIND, "get_" #kind "_type"), context, callback);            \
  }

QUIBC_GRAPH_LIST_SLOTS("Input", Input, input)
QUIBC_GRAPH_LIST_SLOTS("Output", Output, output)
QUIBC_GRAPH_LIST_SLOTS("State", State, state)
#undef QUIBC_GRAPH_LIST_SLOTS

uint32_t getStorageTypeCount(quibc_program_metadata_t metadata) {
  return static_cast<uint32_t>(unwrap(metadata)->storageTypes.size());
}

void getStorageType(quibc_program_metadata_t metadata, uint64_t index, void *context,
                    quibc_counted_string_callback_t callback) {
  const auto &entry =
      entryAt(unwrap(metadata)->storageTypes, index, "Storage type", "get_storage_type");
  callback(context, entry.first.c_str(), entry.first.size(), entry.second);
}

uint32_t getComputeTypeCount(quibc_program_metadata_t metadata) {
  return static_cast<uint32_t>(unwrap(metadata)->computeTypes.size());
}

void getComputeType(quibc_program_metadata_t metadata, uint64_t index, void *context,
                    quibc_string_callback_t callback) {
  sendString(entryAt(unwrap(metadata)->computeTypes, index, "Compute type", "get_compute_type"),
             context, callback);
}

uint32_t getOperationCount(quibc_program_metadata_t metadata) {
  return static_cast<uint32_t>(unwrap(metadata)->operationDistribution.size());
}

void getOperation(quibc_program_metadata_t metadata, uint64_t index, void *context,
                  quibc_counted_string_callback_t callback) {
  const auto &entry =
      entryAt(unwrap(metadata)->operationDistribution, index, "Operation", "get_operation");
  callback(context, entry.first.c_str(), entry.first.size(), entry.second);
}

// ---- rewriter payloads -----------------------------------------------------

quibc_bytecode_blob_t *payloadGetBytecode(quibc_external_rewriter_payload_t payload) {
  return &unwrap(payload)->bytecode;
}

bool payloadGetResource(quibc_external_rewriter_payload_t payload, const char *key,
                        size_t keySize, const void **data, size_t *size) {
  RewriterPayload &input = *unwrap(payload)->payload;
  auto *builtin = input.context->getLoadedDialect<BuiltinDialect>();
  if (!builtin)
    return false;
  auto &manager = DenseResourceElementsHandle::getManagerInterface(input.context);
  DialectResourceBlobManager::BlobEntry *entry =
      manager.getBlobManager().lookup(llvm::StringRef(key, keySize));
  if (!entry || !entry->getBlob())
    return false;
  llvm::ArrayRef<char> bytes = entry->getBlob()->getData();
  *data = bytes.data();
  *size = bytes.size();
  return true;
}

void payloadGetInputDirectory(quibc_external_rewriter_payload_t payload, const char **path,
                              size_t *size) {
  const std::optional<std::string> &directory = unwrap(payload)->payload->inputDirectory;
  *path = directory ? directory->c_str() : nullptr;
  *size = directory ? directory->size() : 0;
}

void payloadGetAssetDirectory(quibc_external_rewriter_payload_t payload, const char **path,
                              size_t *size) {
  const std::string &directory = unwrap(payload)->payload->assetDirectory;
  *path = directory.c_str();
  *size = directory.size();
}

void payloadEmitError(quibc_external_rewriter_payload_t payload, const char *message,
                      size_t size) {
  RewriterPayload &input = *unwrap(payload)->payload;
  if (input.emitError)
    input.emitError(llvm::StringRef(message, size));
}

// ---- external rewriters ----------------------------------------------------

quibc_external_rewriter_t rewriterCreate() {
  return reinterpret_cast<quibc_external_rewriter_t>(new ExternalRewriterRecord());
}

bool rewriterDestroy(quibc_external_rewriter_t *rewriter) {
  delete unwrap(*requireAddress(rewriter, kNullRewriterMessage));
  *rewriter = nullptr;
  return true;
}

bool rewriterSetIRConfiguration(quibc_external_rewriter_t rewriter, uint64_t dialectVersion,
                                uint64_t encodingScheme, int64_t bytecodeVersion,
                                bool supportsExternalResources) {
  ExternalRewriterRecord &record = *unwrap(rewriter);
  record.dialectVersion = dialectVersion;
  record.dialectEncodingScheme = encodingScheme;
  record.bytecodeVersion = bytecodeVersion;
  record.supportsExternalResources = supportsExternalResources;
  return true;
}

bool rewriterSetOpVersion(quibc_external_rewriter_t rewriter, const char *name, size_t size,
                          uint32_t version) {
  unwrap(rewriter)->opVersions[text(name, size)] = version;
  return true;
}

bool rewriterSetCallback(quibc_external_rewriter_t rewriter, quibc_rewrite_callback_t rewrite,
                         void *context) {
  ExternalRewriterRecord &record = *unwrap(rewriter);
  if (record.rewrite)
    return false;
  record.rewrite = rewrite;
  record.rewriteContext = context;
  return true;
}

// ---- global options --------------------------------------------------------

quibc_global_options_t optionsCreate() {
  return reinterpret_cast<quibc_global_options_t>(new GlobalOptionsRecord());
}

bool optionsDestroy(quibc_global_options_t *options) {
  delete unwrap(*requireAddress(options, kNullOptionsMessage));
  *options = nullptr;
  return true;
}

bool optionsSetAssetDirectory(quibc_global_options_t options, const char *path, size_t size) {
  GlobalOptionsRecord &record = *unwrap(options);
  if (!record.assetDirectory.empty())
    return false;
  record.assetDirectory = text(path, size);
  return true;
}

bool optionsSetInputDirectory(quibc_global_options_t options, const char *path, size_t size) {
  GlobalOptionsRecord &record = *unwrap(options);
  if (record.inputDirectory)
    return false;
  record.inputDirectory = text(path, size);
  return true;
}

bool optionsAddExternalRewriter(quibc_global_options_t options, const char *name, size_t size,
                                quibc_external_rewriter_t rewriter) {
  GlobalOptionsRecord &record = *unwrap(options);
  const ExternalRewriterRecord &added = *unwrap(rewriter);
  return record.externalRewriters.try_emplace(text(name, size), added).second;
}

bool optionsSetLogCallback(quibc_global_options_t options, quibc_log_callback_t log,
                           void *context) {
  GlobalOptionsRecord &record = *unwrap(options);
  if (record.log)
    return false;
  record.log = log;
  record.logContext = context;
  return true;
}

void optionsEnableIRDump(quibc_global_options_t options, unsigned bit) {
  GlobalOptionsRecord &record = *unwrap(options);
  if (bit >= record.irDumpBits.size()) {
    llvm::errs() << "IR dump bit " << bit << " is out of range (0 to 3); ignored\n";
    return;
  }
  record.irDumpBits.set(bit);
}

void optionsSetDebugInfo(quibc_global_options_t options, bool flag) {
  unwrap(options)->debugInfo = flag;
}

// ---- modules ---------------------------------------------------------------

quibc_module_t moduleParseBytecode(quibc_context_t context, quibc_bytecode_blob_t *blob,
                                   bool unversioned) {
  MLIRContext *mlirContext = unwrap(context);
  std::unique_ptr<BlobBuffer> buffer = takeBlob(blob);
  if (!buffer)
    return nullptr;
  return wrap(parseModuleBuffer(mlirContext, buffer->bufferRef(), unversioned));
}

quibc_module_t moduleParseText(quibc_context_t context, const char *data, size_t size) {
  MLIRContext *mlirContext = unwrap(context);
  return wrap(parseModuleText(mlirContext, llvm::StringRef(data, data ? size : 0)));
}

quibc_module_t moduleClone(quibc_module_t module) {
  std::optional<ModuleOp> op = unwrapModule(module);
  if (!op)
    return nullptr;
  return wrap(OwningOpRef<ModuleOp>(op->clone()));
}

bool moduleDestroy(quibc_module_t *module) {
  requireAddress(module, kNullModuleMessage);
  std::optional<ModuleOp> op = unwrapModule(*module);
  if (!op)
    return false;
  op->erase();
  *module = nullptr;
  return true;
}

quibc_module_t moduleCombine(const quibc_module_t *modules, size_t count) {
  if (count < 2)
    fatalUsageError("cannot combine fewer than 2 modules");
  llvm::SmallVector<ModuleOp> ops;
  for (size_t i = 0; i < count; ++i) {
    std::optional<ModuleOp> op = unwrapModule(modules[i]);
    if (!op)
      return nullptr;
    ops.push_back(*op);
  }
  return wrap(combineModules(ops));
}

void moduleDump(quibc_module_t module) {
  if (std::optional<ModuleOp> op = unwrapModule(module)) {
    op->print(llvm::outs());
    llvm::outs() << "\n";
    llvm::outs().flush();
  }
}

bool moduleWrite(quibc_module_t module, int format, int dialectVersion, const char *path,
                 size_t size) {
  std::optional<ModuleOp> op = unwrapModule(module);
  return op && writeModule(*op, format, dialectVersion, text(path, size));
}

quibc_bytecode_blob_t moduleWriteBytecodeBlob(quibc_module_t module,
                                              const uint64_t *dialectVersion) {
  std::optional<ModuleOp> op = unwrapModule(module);
  if (!op)
    return nullptr;
  return writeBytecodeBlob(*op, dialectVersion ? std::optional<uint64_t>(*dialectVersion)
                                               : std::nullopt);
}

bool moduleWriteDebugInfo(quibc_module_t module, const char *path, size_t size,
                          const char *idAttribute, size_t idAttributeSize) {
  std::optional<ModuleOp> op = unwrapModule(module);
  return op && writeDebugInfoFile(*op, text(path, size),
                                  idAttribute ? text(idAttribute, idAttributeSize)
                                              : tarsel::kProgramOpIdAttribute.str());
}

bool moduleWriteTextFile(quibc_module_t module, const char *path, size_t size,
                         bool printLocations, bool elideResources) {
  std::optional<ModuleOp> op = unwrapModule(module);
  return op && writeTextFile(*op, text(path, size), printLocations, elideResources);
}

bool moduleWriteBytecodeFile(quibc_module_t module, int dialectVersion, const char *path,
                             size_t size, bool elideResources) {
  std::optional<ModuleOp> op = unwrapModule(module);
  return op && writeBytecodeFile(*op, dialectVersion, text(path, size), elideResources);
}

// ---- pass descriptors, contexts and runs -----------------------------------

quibc_pass_t passCreate(const char *name, size_t nameSize, const char *options,
                        size_t optionsSize, const char *nesting, size_t nestingSize) {
  return reinterpret_cast<quibc_pass_t>(new PassDescriptor{
      text(name, nameSize), text(options, optionsSize), text(nesting, nestingSize)});
}

bool passDestroy(quibc_pass_t *pass) {
  delete unwrap(*requireAddress(pass, kNullPassMessage));
  *pass = nullptr;
  return true;
}

quibc_context_t contextCreate() {
  return reinterpret_cast<quibc_context_t>(createCompilerContext().release());
}

bool contextDestroy(quibc_context_t *context) {
  delete unwrap(*requireAddress(context, kNullContextMessage));
  *context = nullptr;
  return true;
}

bool runPassesSlot(quibc_module_t module, const quibc_pass_t *passes, size_t count,
                   quibc_global_options_t options) {
  GlobalOptionsRecord &record = *unwrap(options);
  std::vector<PassDescriptor> elements;
  for (size_t i = 0; i < count; ++i)
    elements.push_back(*unwrap(passes[i]));
  if (!module) {
    // A module handle left empty by a failed parse: refuse the run.
    if (record.log)
      record.sendToLog(kNullModuleMessage);
    else
      reportEmptyHandle(kNullModuleMessage);
    return false;
  }
  return runPasses(ModuleOp::getFromOpaquePointer(module), elements, record);
}

std::once_flag registrationOnce;

} // namespace
} // namespace mlir::quibc

extern "C" quibc_function_table_t *quibc_initialize(quibc_function_table_t *table) {
  using namespace mlir::quibc;
  std::call_once(registrationOnce, [] {
    installCompilerServices(compilerServices());
    registerCompilerPasses();
  });
  *table = quibc_function_table_t{
      blobCreate,
      blobDestroy,
      blobSetBuffer,
      blobGetBuffer,
      blobSetDeleter,
      readProgramMetadata,
      readDetailedProgramMetadata,
      metadataCreate,
      metadataDestroy,
      getVersion,
      getLatestDialectVersion,
      getGraphCount,
      getName,
      getInputCount,
      getInputName,
      getInputType,
      getOutputCount,
      getOutputName,
      getOutputType,
      getStateCount,
      getStateName,
      getStateType,
      getStorageTypeCount,
      getStorageType,
      getComputeTypeCount,
      getComputeType,
      getOperationCount,
      getOperation,
      payloadGetBytecode,
      payloadGetResource,
      payloadGetInputDirectory,
      payloadGetAssetDirectory,
      payloadEmitError,
      rewriterCreate,
      rewriterDestroy,
      rewriterSetIRConfiguration,
      rewriterSetOpVersion,
      rewriterSetCallback,
      optionsCreate,
      optionsDestroy,
      optionsSetAssetDirectory,
      optionsSetInputDirectory,
      optionsAddExternalRewriter,
      optionsSetLogCallback,
      optionsEnableIRDump,
      optionsSetDebugInfo,
      moduleParseBytecode,
      moduleParseText,
      moduleClone,
      moduleDestroy,
      moduleCombine,
      moduleDump,
      moduleWrite,
      moduleWriteBytecodeBlob,
      moduleWriteDebugInfo,
      moduleWriteTextFile,
      moduleWriteBytecodeFile,
      passCreate,
      passDestroy,
      contextCreate,
      contextDestroy,
      runPassesSlot,
  };
  return table;
}
