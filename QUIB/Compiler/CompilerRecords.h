#pragma once
// The engine's older copy of the compilation records: the driver's records
// where they agree, and the engine's own options and target description.

#include "QUIB/EventProfiler.h"

#include "TarselCompiler/DebugConfiguration.h"
#include "TarselCompiler/Options.h"
#include "TarselCompiler/TargetDescription.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace QUIB::Compiler {

using TarselCompiler::Compiler::CompilationType;
using TarselCompiler::Compiler::DebugConfiguration;
using TarselCompiler::Compiler::DelegateConfiguration;
using TarselCompiler::Compiler::MLIRDumpConfiguration;
using TarselCompiler::Compiler::PassDescriptor;

enum class DebugOptions { saveZULKIR, printIRAfterAll };

struct TargetDescription {
  TargetDescription(std::string targetTriple, std::string targetSOC)
      : targetTriple(std::move(targetTriple)), targetSOC(std::move(targetSOC)) {}
  std::string targetTriple;
  std::string targetSOC;
  std::string targetDelegateOptions;
  CompilationType compilation = CompilationType::full;
};

struct CompilationContext {
  DebugConfiguration debugConfiguration;
  EventProfiler profiler;
};

/// The older plug-in protocols; the engine driver refuses to compile with
/// any of them.
class Segmenter;
class DelegateCompiler;

struct Options {
  std::vector<std::shared_ptr<Segmenter>> segmenters;
  std::optional<TargetDescription> targetDescription;
  std::vector<std::shared_ptr<DelegateCompiler>> delegateCompilers;
  std::unordered_set<DebugOptions> debugOptions;
  void (*logger)(const char *) = nullptr;
  std::optional<std::string> resourcesDirectory;
  bool requireFullDelegation = false;
  std::vector<TarselCompiler::Compiler::Delegates::Plugin> delegatePlugins;
  std::vector<PassDescriptor> extraPreSegmentationPasses;
  bool enableEncodingFunctions = false;
  std::optional<int64_t> inputDialectVersion;
  std::string kvtPqxPath;
  std::string kvtMappingFilePath;
  std::string compilationOptions;
  bool enableKvtRuntime = false;
  DebugConfiguration debugConfiguration;
  EventProfiler profiler;

  /// Another name for enableKvtRuntime.
  bool enableKvtMirrane() const noexcept { return enableKvtRuntime; }
  void setEnableKvtMirrane(bool enabled) noexcept { enableKvtRuntime = enabled; }
};

} // namespace QUIB::Compiler
