#include "TarselCompiler/FunctionTableWrappers.h"

#include "TarselCompiler/CompilerLog.h"

#include <cstdio>

namespace TarselCompiler::C {

namespace {

const quibc_function_table_t &table() { return functionTable(); }

/// The start address of an empty range: the library wants a non-null one.
const std::byte emptyBytes[1] = {};

} // namespace

Context::Context() : cType_(table().context_create()) {}

Context::~Context() { table().context_destroy(&cType_); }

BytecodeBlob BytecodeBlob::borrowing(ByteRange bytes) {
  BytecodeBlob blob(table().bytecode_blob_create());
  const void *start = bytes.empty() ? static_cast<const void *>(emptyBytes) : bytes.data();
  table().bytecode_blob_set_buffer(blob.cType_, start, bytes.size());
  return blob;
}

BytecodeBlob BytecodeBlob::sharing(std::shared_ptr<Compiler::Delegates::SharedBytecode> buffer) {
  BytecodeBlob blob(table().bytecode_blob_create());
  ByteRange bytes = buffer->bytes();
  table().bytecode_blob_set_buffer(blob.cType_, bytes.data(), bytes.size());
  auto *reference = new std::shared_ptr<Compiler::Delegates::SharedBytecode>(std::move(buffer));
  table().bytecode_blob_set_deleter(blob.cType_, reference, [](void *context) {
    delete static_cast<std::shared_ptr<Compiler::Delegates::SharedBytecode> *>(context);
  });
  return blob;
}

BytecodeBlob &BytecodeBlob::operator=(BytecodeBlob &&other) noexcept {
  if (this != &other) {
    if (cType_)
      table().bytecode_blob_destroy(&cType_);
    cType_ = std::exchange(other.cType_, nullptr);
  }
  return *this;
}

BytecodeBlob::~BytecodeBlob() {
  if (cType_)
    table().bytecode_blob_destroy(&cType_);
}

ByteRange BytecodeBlob::data() const {
  if (!cType_)
    return {};
  const void *start = nullptr;
  size_t size = 0;
  table().bytecode_blob_get_buffer(cType_, &start, &size);
  if (!start)
    return {};
  return ByteRange(static_cast<const std::byte *>(start), size);
}

std::shared_ptr<Compiler::Delegates::SharedBytecode> BytecodeBlob::sharedBytecode(BytecodeBlob blob) {
  ByteRange bytes = blob.data();
  auto owner = std::make_shared<BytecodeBlob>(std::move(blob));
  return Compiler::Delegates::SharedBytecode::make(bytes, [owner](ByteRange) {
    if (!table().bytecode_blob_destroy(&owner->cType_))
      Log::compiler().log(LogSeverity::error, "Could not free bytecode blob memory.");
    owner->cType_ = nullptr;
  });
}

PassDescriptor::PassDescriptor(std::string_view name, const std::optional<std::string> &options,
                               const std::optional<std::string> &nesting)
    : cType_(table().pass_create(name.data(), name.size(), options ? options->data() : nullptr,
                                 options ? options->size() : 0, nesting ? nesting->data() : nullptr,
                                 nesting ? nesting->size() : 0)) {}

PassDescriptor::~PassDescriptor() { table().pass_destroy(&cType_); }

void GlobalOptions::LogCollector::collect(void *collector, const char *data, size_t size) {
  std::string message(data ? data : "", data ? size : 0);
  if (compilerDebugEnabled()) {
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  static_cast<LogCollector *>(collector)->messages_.push_back(std::move(message));
}

GlobalOptions::GlobalOptions(const std::optional<std::string> &inputDirectory, const std::string &binaryDirectory,
                             const Compiler::DebugConfiguration &debugConfiguration)
    : logCollector_(std::make_unique<LogCollector>()), cType_(table().global_options_create()) {
  if (inputDirectory)
    table().global_options_set_input_directory(cType_, inputDirectory->data(), inputDirectory->size());
  table().global_options_set_asset_directory(cType_, binaryDirectory.data(), binaryDirectory.size());
  if (debugConfiguration.printIRAfterAll)
    table().global_options_enable_ir_dump(cType_, 1);
  table().global_options_set_log_callback(cType_, &LogCollector::collect, logCollector_.get());
}

GlobalOptions::~GlobalOptions() { table().global_options_destroy(&cType_); }

} // namespace TarselCompiler::C
