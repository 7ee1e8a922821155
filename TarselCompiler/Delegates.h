#pragma once
// The delegate plug-in interfaces: segmenters cut a module into pieces for
// delegates, binary generators compile a piece into a delegate's own form.
// Also the records exchanged with plug-ins.

#include "TarselCompiler/Options.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace TarselCompiler::Compiler::Delegates {

using ByteRange = std::span<const std::byte>;

/// What a plug-in expects of the IR it receives.
class IRConfiguration {
public:
  IRConfiguration(int64_t bytecodeVersion, int64_t dialectVersion, int64_t dialectEncodingScheme,
                  bool supportsPartialCompilation = false)
      : supportsPartialCompilation(supportsPartialCompilation), bytecodeVersion_(bytecodeVersion),
        dialectVersion_(dialectVersion), dialectEncodingScheme_(dialectEncodingScheme) {}

  int64_t bytecodeVersion() const noexcept { return bytecodeVersion_; }
  int64_t dialectVersion() const noexcept { return dialectVersion_; }
  int64_t dialectEncodingScheme() const noexcept { return dialectEncodingScheme_; }

  std::map<std::string, uint32_t> perOpVersions;
  bool supportsPartialCompilation = false;
  bool supportsExternalResources = false;

private:
  int64_t bytecodeVersion_;
  int64_t dialectVersion_;
  int64_t dialectEncodingScheme_;
};

/// One read-only byte range, freed by its deallocator (when given) once the
/// last reference is gone. Shared by std::shared_ptr.
class SharedBytecode {
public:
  using Deallocator = std::function<void(ByteRange bytes)>;

  /// Throws std::invalid_argument ("Cannot create BytecodeBuffer with empty
  /// bytes") for an absent or empty range.
  static std::shared_ptr<SharedBytecode> make(ByteRange bytes, Deallocator deallocator = nullptr);

  ~SharedBytecode();
  SharedBytecode(const SharedBytecode &) = delete;
  SharedBytecode &operator=(const SharedBytecode &) = delete;

  ByteRange bytes() const noexcept { return bytes_; }

private:
  SharedBytecode(ByteRange bytes, Deallocator deallocator)
      : bytes_(bytes), deallocator_(std::move(deallocator)) {}

  ByteRange bytes_;
  Deallocator deallocator_;
};

/// Looks resource blobs of the module up by key.
class ResourceBlobManager {
public:
  virtual ~ResourceBlobManager() = default;
  virtual std::optional<ByteRange> resourceBlob(std::string_view name) const = 0;
};

struct BinaryGeneratorContext {
  std::optional<std::string> inputDirectory;
  CompilationContext compilationContext;
  std::shared_ptr<const ResourceBlobManager> blobManager;
};

class Segmenter {
public:
  virtual ~Segmenter() = default;
  virtual IRConfiguration configuration() const = 0;
  virtual std::shared_ptr<SharedBytecode> segment(ByteRange moduleBytecode, const CompilationContext &context) = 0;
};

/// A generator overrides what it supports; the defaults forward to each
/// other or throw Errors::notImplementedError.
class BinaryGenerator {
public:
  virtual ~BinaryGenerator() = default;
  virtual std::string identifier() const = 0;
  virtual IRConfiguration configuration() const = 0;
  virtual bool supportsPartialCompilation() const { return false; }

  /// Default: throws notImplementedError.
  virtual std::shared_ptr<SharedBytecode> compile(ByteRange moduleBytecode, const std::string &outputURL,
                                                  const CompilationContext &context);
  /// Default: without an intermediate result, the form above; with one,
  /// throws notImplementedError.
  virtual std::shared_ptr<SharedBytecode> compile(ByteRange moduleBytecode,
                                                  const std::optional<std::string> &intermediateResult,
                                                  const std::string &outputURL, const CompilationContext &context);
  /// Default: the context's input directory as the intermediate result when
  /// present, else the first form, each with the context's compilation
  /// context.
  virtual std::shared_ptr<SharedBytecode> compile(ByteRange moduleBytecode, const std::string &outputURL,
                                                  const BinaryGeneratorContext &context);
  /// Default: throws notImplementedError.
  virtual std::shared_ptr<SharedBytecode> compiledModuleBytecode(const std::string &fromURL, ByteRange moduleBytecode);
};

using Plugin = std::variant<std::shared_ptr<Segmenter>, std::shared_ptr<BinaryGenerator>>;

} // namespace TarselCompiler::Compiler::Delegates
