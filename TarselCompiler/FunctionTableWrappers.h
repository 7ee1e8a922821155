#pragma once
// Owners of the compiler library's handles. Each object owns exactly one
// handle, created when the object is made and destroyed with it; every call
// goes through functionTable(). A module keeps its context alive, so a
// module is always destroyed before its context.

#include "TarselCompiler/DebugConfiguration.h"
#include "TarselCompiler/Delegates.h"
#include "TarselCompiler/FunctionTable.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TarselCompiler::C {

using ByteRange = std::span<const std::byte>;

class Context {
public:
  Context();
  ~Context();
  Context(const Context &) = delete;
  Context &operator=(const Context &) = delete;

  quibc_context_t cType() const noexcept { return cType_; }

private:
  quibc_context_t cType_;
};

/// A bytecode blob while the driver owns it. Handing it to a consuming slot
/// (handOver) leaves the holder empty; a holder that still owns its blob
/// destroys it at its end.
class BytecodeBlob {
public:
  /// A blob over `bytes`, which must stay valid and unchanged until the
  /// library has consumed or the holder destroyed the blob. An empty range
  /// is passed with a non-null start address.
  static BytecodeBlob borrowing(ByteRange bytes);
  /// A blob over a plug-in's buffer, without copying: the library keeps one
  /// reference to the buffer until it drops the bytes.
  static BytecodeBlob sharing(std::shared_ptr<Compiler::Delegates::SharedBytecode> buffer);
  /// Takes over a blob the library returned (null for none).
  static BytecodeBlob adopting(quibc_bytecode_blob_t handle) { return BytecodeBlob(handle); }

  BytecodeBlob(BytecodeBlob &&other) noexcept : cType_(std::exchange(other.cType_, nullptr)) {}
  BytecodeBlob &operator=(BytecodeBlob &&other) noexcept;
  ~BytecodeBlob();

  bool isEmpty() const noexcept { return cType_ == nullptr; }
  /// The blob's current bytes.
  ByteRange data() const;
  /// The handle's address for a consuming slot, which empties it.
  quibc_bytecode_blob_t *handOver() noexcept { return &cType_; }

  /// The blob's bytes as a shared buffer that owns the blob and destroys it
  /// when the last reference goes; a refused destroy is logged at error as
  /// "Could not free bytecode blob memory.". Throws std::invalid_argument
  /// when the blob holds no bytes.
  static std::shared_ptr<Compiler::Delegates::SharedBytecode> sharedBytecode(BytecodeBlob blob);

private:
  explicit BytecodeBlob(quibc_bytecode_blob_t handle) : cType_(handle) {}
  quibc_bytecode_blob_t cType_;
};

class PassDescriptor {
public:
  PassDescriptor(std::string_view name, const std::optional<std::string> &options,
                 const std::optional<std::string> &nesting);
  explicit PassDescriptor(const Compiler::PassDescriptor &descriptor)
      : PassDescriptor(descriptor.name, descriptor.options, descriptor.nesting) {}
  ~PassDescriptor();
  PassDescriptor(const PassDescriptor &) = delete;
  PassDescriptor &operator=(const PassDescriptor &) = delete;

  quibc_pass_t cType() const noexcept { return cType_; }

private:
  quibc_pass_t cType_;
};

class GlobalOptions {
public:
  /// Collects the diagnostic messages of pass runs, in arrival order, and
  /// prints each to standard output while compiler debugging is on.
  class LogCollector {
  public:
    const std::vector<std::string> &messages() const noexcept { return messages_; }
    static void collect(void *collector, const char *data, size_t size);

  private:
    std::vector<std::string> messages_;
  };

  GlobalOptions(const std::optional<std::string> &inputDirectory, const std::string &binaryDirectory,
                const Compiler::DebugConfiguration &debugConfiguration);
  ~GlobalOptions();
  GlobalOptions(const GlobalOptions &) = delete;
  GlobalOptions &operator=(const GlobalOptions &) = delete;

  quibc_global_options_t cType() const noexcept { return cType_; }
  const LogCollector &logCollector() const noexcept { return *logCollector_; }
  /// Keeps `object` alive as long as the options (objects the library
  /// refers to through them).
  void addDependency(std::shared_ptr<const void> object) { dependencies_.push_back(std::move(object)); }

private:
  std::vector<std::shared_ptr<const void>> dependencies_;
  std::unique_ptr<LogCollector> logCollector_;
  quibc_global_options_t cType_;
};

} // namespace TarselCompiler::C
