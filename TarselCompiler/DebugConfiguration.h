#pragma once
// Debug and dump settings of a compilation.

#include "TarselCommon/JSONCoding.h"

#include <llvm/Support/JSON.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace TarselCompiler::Compiler {

struct MLIRDumpConfiguration {
  bool elideResources = false;
  bool bytecode = false;
  /// Text dumps only.
  bool includeLocations = true;

  /// Reads {"elideResources", "bytecode", "includeLocations"}: all three are
  /// required Booleans, other members are ignored. Throws
  /// TarselCommon::DecodingError.
  static MLIRDumpConfiguration fromJSON(const llvm::json::Value &value,
                                        const TarselCommon::CodingPath &path = {});
  static MLIRDumpConfiguration decodeJSON(std::string_view text);

  friend bool operator==(const MLIRDumpConfiguration &, const MLIRDumpConfiguration &) = default;
};

llvm::json::Value toJSON(const MLIRDumpConfiguration &configuration);

struct DebugConfiguration {
  bool printIRAfterAll = false;
  std::optional<MLIRDumpConfiguration> compiledModuleDumpConfiguration;
  bool enableDebugInfo = false;
  bool writeDebugInfo = false;

  friend bool operator==(const DebugConfiguration &, const DebugConfiguration &) = default;
};

} // namespace TarselCompiler::Compiler

template <> struct std::hash<TarselCompiler::Compiler::MLIRDumpConfiguration> {
  size_t operator()(const TarselCompiler::Compiler::MLIRDumpConfiguration &configuration) const noexcept;
};
template <> struct std::hash<TarselCompiler::Compiler::DebugConfiguration> {
  size_t operator()(const TarselCompiler::Compiler::DebugConfiguration &configuration) const noexcept;
};
