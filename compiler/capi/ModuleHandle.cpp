#include "ModuleHandle.h"

#include "CompilerServices.h"

#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/SourceMgr.h"
#include "llvm/Support/raw_ostream.h"

namespace mlir::quibc {
namespace {

ParserConfig parserConfig(MLIRContext *context) {
  return ParserConfig(context, /*verifyAfterParse=*/true);
}

/// Turns the parsed top-level operations of `block` into one module.
OwningOpRef<ModuleOp> formModule(Block &block, LocationAttr sourceLocation,
                                 MLIRContext *context) {
  if (llvm::hasSingleElement(block))
    if (auto module = dyn_cast<ModuleOp>(block.front())) {
      module->remove();
      return module;
    }
  Location location = sourceLocation ? Location(sourceLocation) : UnknownLoc::get(context);
  OwningOpRef<ModuleOp> module = ModuleOp::create(location);
  module->getBody()->getOperations().splice(module->getBody()->end(), block.getOperations());
  if (failed(verify(*module)))
    return nullptr;
  return module;
}

/// A copy of `module` converted to the versioned form of `version`, and the
/// operation of it to write. The caller's module is left as it is.
FailureOr<std::pair<OwningOpRef<ModuleOp>, Operation *>> versionedCopy(ModuleOp module,
                                                                      int64_t version) {
  const CompilerServices &services = compilerServices();
  if (!services.convertToVersioned) {
    module.emitError("Failed to convert to versioned IR: the versioned IR conversion has not "
                     "been built yet");
    return failure();
  }
  OwningOpRef<ModuleOp> copy = module.clone();
  FailureOr<Operation *> converted = services.convertToVersioned(*copy, version);
  if (failed(converted)) {
    module.emitError("Failed to convert to versioned IR");
    return failure();
  }
  return std::make_pair(std::move(copy), *converted);
}

LogicalResult writeBytecode(Operation *op, llvm::raw_ostream &os, bool elideResources) {
  BytecodeWriterConfig config(kBytecodeProducer);
  config.setElideResourceDataFlag(elideResources);
  return writeBytecodeToFile(op, os, config);
}

LogicalResult failedWrite(Location location, llvm::StringRef path, llvm::StringRef reason) {
  return emitError(location) << "failed to write '" << path << "': " << reason;
}

} // namespace

OwningOpRef<ModuleOp> parseModuleText(MLIRContext *context, llvm::StringRef text) {
  Block block;
  LocationAttr sourceLocation;
  if (failed(parseSourceString(text, &block, parserConfig(context), /*sourceName=*/"",
                               &sourceLocation)))
    return nullptr;
  return formModule(block, sourceLocation, context);
}

OwningOpRef<ModuleOp> parseModuleBuffer(MLIRContext *context, llvm::MemoryBufferRef buffer,
                                        bool unversioned) {
  if (!unversioned) {
    const CompilerServices &services = compilerServices();
    if (!services.parseVersioned) {
      emitError(UnknownLoc::get(context))
          << "failed to read versioned module: the versioned IR reader has not been built yet";
      return nullptr;
    }
    return services.parseVersioned(context, buffer);
  }
  llvm::SourceMgr sourceMgr;
  sourceMgr.AddNewSourceBuffer(llvm::MemoryBuffer::getMemBuffer(buffer, false), llvm::SMLoc());
  Block block;
  LocationAttr sourceLocation;
  if (failed(parseSourceFile(sourceMgr, &block, parserConfig(context), &sourceLocation)))
    return nullptr;
  return formModule(block, sourceLocation, context);
}

OwningOpRef<ModuleOp> combineModules(llvm::ArrayRef<ModuleOp> modules) {
  OwningOpRef<ModuleOp> combined = ModuleOp::create(ModuleOp(modules.front()).getLoc());
  Block *body = combined->getBody();
  for (ModuleOp module : modules)
    for (Operation &op : ModuleOp(module).getBody()->getOperations())
      body->push_back(op.clone());
  return combined;
}

LogicalResult writeFile(Location location, llvm::StringRef path,
                        llvm::function_ref<LogicalResult(llvm::raw_ostream &)> write) {
  llvm::sys::fs::file_status status;
  bool exists = !llvm::sys::fs::status(path, status);
  if (exists && status.type() != llvm::sys::fs::file_type::regular_file) {
    std::error_code ec;
    llvm::raw_fd_ostream os(path, ec);
    if (ec)
      return failedWrite(location, path, ec.message());
    LogicalResult written = write(os);
    os.close();
    if (os.has_error()) {
      std::string reason = os.error().message();
      os.clear_error();
      return failedWrite(location, path, reason);
    }
    return written;
  }

  llvm::Expected<llvm::sys::fs::TempFile> temporary =
      llvm::sys::fs::TempFile::create(path + ".tmp-%%%%%%%%");
  if (!temporary)
    return failedWrite(location, path, llvm::toString(temporary.takeError()));
  LogicalResult written = failure();
  std::string reason;
  {
    llvm::raw_fd_ostream os(temporary->FD, /*shouldClose=*/false);
    written = write(os);
    os.flush();
    if (os.has_error()) {
      reason = os.error().message();
      os.clear_error();
      written = failure();
    }
  }
  if (failed(written)) {
    llvm::consumeError(temporary->discard());
    return reason.empty() ? failure() : failedWrite(location, path, reason);
  }
  if (llvm::Error error = temporary->keep(path))
    return failedWrite(location, path, llvm::toString(std::move(error)));
  return success();
}

bool writeTextFile(ModuleOp module, llvm::StringRef path, bool printLocations,
                   bool elideResources) {
  OpPrintingFlags flags;
  if (printLocations)
    flags.enableDebugInfo(/*enable=*/true, /*prettyForm=*/false);
  if (elideResources)
    flags.elideLargeResourceString(0);
  return succeeded(writeFile(module.getLoc(), path, [&](llvm::raw_ostream &os) {
    module->print(os, flags);
    return success();
  }));
}

bool writeBytecodeFile(ModuleOp module, int64_t dialectVersion, llvm::StringRef path,
                       bool elideResources) {
  if (dialectVersion > 0) {
    auto versioned = versionedCopy(module, dialectVersion);
    if (failed(versioned))
      return false;
    return succeeded(writeFile(module.getLoc(), path, [&](llvm::raw_ostream &os) {
      return writeBytecode(versioned->second, os, elideResources);
    }));
  }
  return succeeded(writeFile(module.getLoc(), path, [&](llvm::raw_ostream &os) {
    return writeBytecode(module, os, elideResources);
  }));
}

quibc_bytecode_blob_t writeBytecodeBlob(ModuleOp module, std::optional<uint64_t> dialectVersion) {
  std::optional<std::pair<OwningOpRef<ModuleOp>, Operation *>> versioned;
  Operation *toWrite = module;
  if (dialectVersion) {
    auto converted = versionedCopy(module, static_cast<int64_t>(*dialectVersion));
    if (failed(converted))
      return nullptr;
    versioned = std::move(*converted);
    toWrite = versioned->second;
  }
  auto bytes = std::make_unique<std::string>();
  llvm::raw_string_ostream os(*bytes);
  if (failed(writeBytecode(toWrite, os, /*elideResources=*/false)))
    return nullptr;
  os.flush();

  auto buffer = std::make_unique<BlobBuffer>();
  if (!buffer->setData(bytes->data(), bytes->size()))
    llvm::report_fatal_error("Failed to set buffer for bytecode blob.");
  std::string *owned = bytes.release();
  if (!buffer->setRelease([](void *context) { delete static_cast<std::string *>(context); },
                          owned))
    llvm::report_fatal_error("Failed to set buffer deleter for bytecode blob.");
  return createOwnedBlob(std::move(buffer));
}

bool writeModule(ModuleOp module, int format, int dialectVersion, llvm::StringRef path) {
  if (format == 0)
    return writeBytecodeFile(module, dialectVersion, path, /*elideResources=*/false);
  if (format == 1)
    return writeTextFile(module, path, /*printLocations=*/false, /*elideResources=*/false);
  const CompilerServices &services = compilerServices();
  if (!services.writeProgram) {
    module.emitError("cannot write the program file '")
        << path << "': the program writer has not been built yet";
    return false;
  }
  return succeeded(services.writeProgram(module, path));
}

bool writeDebugInfoFile(ModuleOp module, llvm::StringRef path, llvm::StringRef idAttribute) {
  const CompilerServices &services = compilerServices();
  if (!services.writeDebugInfo) {
    module.emitError("cannot write the debug-info file '")
        << path << "': the debug-info writer has not been built yet";
    return false;
  }
  return succeeded(writeFile(module.getLoc(), path, [&](llvm::raw_ostream &os) {
    return services.writeDebugInfo(module, os, idAttribute);
  }));
}

} // namespace mlir::quibc
