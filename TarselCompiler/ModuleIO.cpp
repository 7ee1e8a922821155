#include "TarselCompiler/ModuleIO.h"

#include "TarselCompiler/CompilerErrors.h"
#include "TarselCompiler/ProgramMetadataReading.h"

#include <llvm/Support/FileSystem.h>
#include <llvm/Support/raw_ostream.h>

#include <system_error>

namespace TarselCompiler {

namespace {

const quibc_function_table_t &table() { return functionTable(); }

uint64_t checkedVersion(int64_t version) {
  if (version < 0)
    throw Compiler::Errors::invalidValue("A dialect version must not be negative.");
  return static_cast<uint64_t>(version);
}

/// Writes `bytes` to `path`, creating or replacing the file; the stream is
/// checked after closing.
void writeBytes(const std::string &path, C::ByteRange bytes) {
  std::error_code error;
  {
    llvm::raw_fd_ostream stream(path, error, llvm::sys::fs::OF_None);
    if (error)
      throw std::system_error(error, "cannot open " + path);
    stream.write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    stream.close();
    if (stream.has_error()) {
      error = stream.error();
      stream.clear_error();
      throw std::system_error(error, "cannot write " + path);
    }
  }
}

} // namespace

namespace Compiler {

int64_t latestDialectVersion() { return table().get_latest_dialect_version(); }

void Module::write(const std::string &url) const { write(url, latestDialectVersion()); }

void Module::write(const std::string &url, int64_t version) const {
  uint64_t checked = checkedVersion(version);
  C::Module::withParsedModule(*this, std::make_shared<C::Context>(), [&](const C::Module &module) {
    C::BytecodeBlob blob = module.bytecodeBlob(checked);
    writeBytes(url, blob.data());
  });
}

std::vector<std::byte> Module::data(int64_t version) const {
  uint64_t checked = checkedVersion(version);
  return C::Module::withParsedModule(*this, std::make_shared<C::Context>(), [&](const C::Module &module) {
    C::BytecodeBlob blob = module.bytecodeBlob(checked);
    C::ByteRange bytes = blob.data();
    return std::vector<std::byte>(bytes.begin(), bytes.end());
  });
}

ProgramMetadata Module::readMetadata(std::span<const std::byte> bytes) {
  return C::readProgramMetadata<ProgramMetadata>(bytes, /*detailed=*/false);
}

ProgramMetadata Module::readDetailedMetadata(std::span<const std::byte> bytes) {
  return C::readProgramMetadata<ProgramMetadata>(bytes, /*detailed=*/true);
}

void Delegates::DebugInfoWriter::write(const SharedBytecode &bytecode, const std::string &url,
                                       const std::optional<std::string> &idAttribute) {
  auto context = std::make_shared<C::Context>();
  std::unique_ptr<C::Module> module = C::Module::parseBytecode(bytecode.bytes(), false, context);
  std::string path = C::filePathOfURL(url).value_or(url);
  if (!table().module_write_debuginfo(module->cType(), path.data(), path.size(),
                                      idAttribute ? idAttribute->data() : nullptr,
                                      idAttribute ? idAttribute->size() : 0))
    throw Errors::invalidValue("error calling API to serialize debug info");
}

} // namespace Compiler

namespace C {

std::optional<std::string> filePathOfURL(std::string_view url) {
  constexpr std::string_view fileScheme = "file://";
  if (url.substr(0, fileScheme.size()) == fileScheme)
    return std::string(url.substr(fileScheme.size()));
  size_t separator = url.find("://");
  if (separator != std::string_view::npos && separator > 0 &&
      url.substr(0, separator).find('/') == std::string_view::npos)
    return std::nullopt;
  return std::string(url);
}

Module::~Module() { table().module_destroy(&cType_); }

std::unique_ptr<Module> Module::parse(const Compiler::Module &module, std::shared_ptr<Context> context) {
  if (const auto *text = std::get_if<std::string>(&module.storage())) {
    quibc_module_t handle = table().module_parse_text(context->cType(), text->data(), text->size());
    if (!handle)
      throw Compiler::Errors::invalidValue("The module text could not be parsed.");
    return std::make_unique<Module>(std::move(context), handle);
  }
  const auto &bytes = std::get<std::vector<std::byte>>(module.storage());
  return parseBytecode(bytes, /*plainBytecode=*/false, std::move(context));
}

std::unique_ptr<Module> Module::parseBytecode(ByteRange bytes, bool plainBytecode, std::shared_ptr<Context> context) {
  BytecodeBlob blob = BytecodeBlob::borrowing(bytes);
  quibc_module_t handle = table().module_parse_bytecode(context->cType(), blob.handOver(), plainBytecode);
  if (!handle)
    throw Compiler::Errors::invalidValue("The module bytecode could not be parsed.");
  return std::make_unique<Module>(std::move(context), handle);
}

BytecodeBlob Module::bytecodeBlob(uint64_t version) const {
  BytecodeBlob blob = BytecodeBlob::adopting(table().module_write_bytecode_blob(cType_, &version));
  if (blob.isEmpty())
    throw Compiler::Errors::invalidValue("The module could not be encoded as bytecode for dialect version " +
                                         std::to_string(version) + ".");
  return blob;
}

void Module::writeOutput(const std::string &url, const OutputFormat &format) const {
  std::optional<std::string> path = filePathOfURL(url);
  if (!path)
    throw Compiler::FileWriteError(Compiler::FileWriteError::unsupportedURLScheme);
  int mode = 0;
  int32_t version = -1;
  if (const auto *bytecode = std::get_if<Bytecode>(&format)) {
    version = bytecode->version.value_or(-1);
  } else if (std::holds_alternative<Text>(format)) {
    mode = 1;
  } else {
    mode = 2;
  }
  if (!table().module_write(cType_, mode, version, path->data(), path->size()))
    throw Compiler::FileWriteError(Compiler::FileWriteError::unknownWriteFailure);
}

void Module::dump(const std::string &url, const Compiler::MLIRDumpConfiguration &configuration) const {
  std::string path = filePathOfURL(url).value_or(url);
  bool written = configuration.bytecode
                     ? table().module_write_bytecode_file(cType_, -1, path.data(), path.size(),
                                                          configuration.elideResources)
                     : table().module_write_text_file(cType_, path.data(), path.size(),
                                                      configuration.includeLocations, configuration.elideResources);
  if (!written)
    throw Compiler::FileWriteError(Compiler::FileWriteError::unknownWriteFailure);
}

} // namespace C

} // namespace TarselCompiler
