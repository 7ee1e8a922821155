#pragma once
// Reading and writing modules through the function table: parsing a module
// given as text or bytecode, writing it as bytecode, as an output file of the
// pipeline or as an inspection dump, writing its debug information, and
// reading the program metadata of bytecode without compiling it.

#include "TarselCompiler/DebugConfiguration.h"
#include "TarselCompiler/Delegates.h"
#include "TarselCompiler/FunctionTableWrappers.h"
#include "TarselCompiler/ProgramMetadata.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace TarselCompiler {

namespace Compiler {

/// The dialect version the compiler library writes by default.
int64_t latestDialectVersion();

/// An input module: MLIR text or MLIR (versioned) bytecode.
class Module {
public:
  static Module text(std::string text) { return Module(std::move(text)); }
  static Module bytecode(std::vector<std::byte> bytes) { return Module(std::move(bytes)); }

  const std::variant<std::string, std::vector<std::byte>> &storage() const noexcept { return storage_; }

  /// Writes the module's bytecode for the latest dialect version to the file
  /// `url` (created or replaced). Throws Errors::invalidValue when the module
  /// cannot be parsed or encoded, std::system_error when the write fails.
  void write(const std::string &url) const;
  void write(const std::string &url, int64_t version) const;
  /// The module's bytecode for `version` (at least 0).
  std::vector<std::byte> data(int64_t version) const;

  /// Throw Errors::invalidValue when the library cannot read the bytes.
  static ProgramMetadata readMetadata(std::span<const std::byte> bytes);
  static ProgramMetadata readDetailedMetadata(std::span<const std::byte> bytes);

private:
  explicit Module(std::variant<std::string, std::vector<std::byte>> storage) : storage_(std::move(storage)) {}
  std::variant<std::string, std::vector<std::byte>> storage_;
};

namespace Delegates {
struct DebugInfoWriter {
  /// Writes the debug information of the (versioned) module in `bytecode`
  /// to the file `url`, naming operations by `idAttribute` ("zulk_op_id"
  /// when absent). Throws Errors::invalidValue when the module cannot be
  /// parsed or the file cannot be written.
  static void write(const SharedBytecode &bytecode, const std::string &url,
                    const std::optional<std::string> &idAttribute);
};
} // namespace Delegates

} // namespace Compiler

namespace C {

/// The path of a file URL ("file://" stripped; a plain path is taken as it
/// is), or none for a URL with another scheme.
std::optional<std::string> filePathOfURL(std::string_view url);

/// A parsed module inside its context.
class Module {
public:
  /// The form of an output file: bytecode for a dialect version (the
  /// library's default without one), MLIR text, or the program file.
  struct Bytecode {
    std::optional<int32_t> version;
  };
  struct Text {};
  struct Program {};
  using OutputFormat = std::variant<Bytecode, Text, Program>;

  Module(std::shared_ptr<Context> context, quibc_module_t cType) : context_(std::move(context)), cType_(cType) {}
  ~Module();
  Module(const Module &) = delete;
  Module &operator=(const Module &) = delete;

  quibc_module_t cType() const noexcept { return cType_; }
  const std::shared_ptr<Context> &context() const noexcept { return context_; }

  /// Parses `module` in `context` (bytecode as the versioned form) and runs
  /// `body` with it. Throws Errors::invalidValue when it does not parse.
  template <class Body>
  static auto withParsedModule(const Compiler::Module &module, std::shared_ptr<Context> context, Body &&body) {
    std::unique_ptr<Module> parsed = parse(module, std::move(context));
    return body(*parsed);
  }
  static std::unique_ptr<Module> parse(const Compiler::Module &module, std::shared_ptr<Context> context);
  /// Parses bytecode; `plainBytecode` reads it as unversioned module bytecode.
  static std::unique_ptr<Module> parseBytecode(ByteRange bytes, bool plainBytecode, std::shared_ptr<Context> context);

  /// The module's bytecode for `version`. Throws Errors::invalidValue when
  /// the library cannot encode it.
  BytecodeBlob bytecodeBlob(uint64_t version) const;
  /// Writes an output file of the pipeline. Throws FileWriteError: 518 for a
  /// URL that is not a file URL (nothing written), 512 when the library
  /// cannot write the file.
  void writeOutput(const std::string &url, const OutputFormat &format) const;
  /// The inspection dump. Throws FileWriteError (512) when it fails.
  void dump(const std::string &url, const Compiler::MLIRDumpConfiguration &configuration) const;

private:
  std::shared_ptr<Context> context_;
  quibc_module_t cType_;
};

} // namespace C

} // namespace TarselCompiler
