#pragma once
// The records that describe a compilation: its options, the part of them
// handed to plug-ins, the delegate-bytecode switches and extra pass
// requests.

#include "TarselCompiler/DebugConfiguration.h"
#include "TarselCompiler/TargetDescription.h"

#include "TarselCommon/Profiler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace TarselCompiler::Compiler {

namespace Delegates {
class Segmenter;
class BinaryGenerator;
using Plugin = std::variant<std::shared_ptr<Segmenter>, std::shared_ptr<BinaryGenerator>>;
} // namespace Delegates

/// One extra pass request (a registered pass or pipeline).
struct PassDescriptor {
  std::string name;
  std::optional<std::string> options;
  std::optional<std::string> nesting;
};

/// The configuration type of the engine's older plug-in protocols.
struct DelegateConfiguration {};

/// What delegate plug-ins receive of the options.
struct CompilationContext {
  DebugConfiguration debugConfiguration;
  TarselCommon::Profiler profiler;
};

struct CompiledBytecodeConfig {
  bool excludeNonInferenceFunctions = false;
  bool replaceGetContextWithConstants = false;
};

struct Options {
  std::optional<TargetDescription> targetDescription;
  std::optional<std::string> resourcesDirectory;
  bool requireFullDelegation = false;
  std::vector<Delegates::Plugin> delegatePlugins;
  /// Set by the driver only.
  std::vector<PassDescriptor> extraPreSegmentationPasses;
  bool enableEncodingFunctions = true;
  /// Set by the driver only.
  std::string compilationOptions;
  /// Set by the compile flows only.
  std::optional<int64_t> inputDialectVersion;
  DebugConfiguration debugConfiguration;
  TarselCommon::Profiler profiler = TarselCommon::getProfiler(std::nullopt);
};

} // namespace TarselCompiler::Compiler
