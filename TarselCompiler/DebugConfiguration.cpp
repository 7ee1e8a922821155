#include "TarselCompiler/DebugConfiguration.h"

#include <llvm/ADT/Hashing.h>

namespace TarselCompiler::Compiler {

namespace {

bool readBool(const llvm::json::Object &object, std::string_view key, const TarselCommon::CodingPath &path) {
  const llvm::json::Value &member = TarselCommon::readMember(object, key, path);
  if (std::optional<bool> flag = member.getAsBoolean())
    return *flag;
  throw TarselCommon::DecodingError(TarselCommon::DecodingError::Kind::typeMismatch,
                                    path.appending(key).components(), "Expected to decode Bool.");
}

} // namespace

MLIRDumpConfiguration MLIRDumpConfiguration::fromJSON(const llvm::json::Value &value,
                                                      const TarselCommon::CodingPath &path) {
  const llvm::json::Object &object = TarselCommon::readObject(value, path);
  MLIRDumpConfiguration configuration;
  configuration.elideResources = readBool(object, "elideResources", path);
  configuration.bytecode = readBool(object, "bytecode", path);
  configuration.includeLocations = readBool(object, "includeLocations", path);
  return configuration;
}

MLIRDumpConfiguration MLIRDumpConfiguration::decodeJSON(std::string_view text) {
  return fromJSON(TarselCommon::parseJSONText(text));
}

llvm::json::Value toJSON(const MLIRDumpConfiguration &configuration) {
  return llvm::json::Object{{"elideResources", configuration.elideResources},
                            {"bytecode", configuration.bytecode},
                            {"includeLocations", configuration.includeLocations}};
}

} // namespace TarselCompiler::Compiler

size_t std::hash<TarselCompiler::Compiler::MLIRDumpConfiguration>::operator()(
    const TarselCompiler::Compiler::MLIRDumpConfiguration &configuration) const noexcept {
  return llvm::hash_combine(configuration.elideResources, configuration.bytecode, configuration.includeLocations);
}

size_t std::hash<TarselCompiler::Compiler::DebugConfiguration>::operator()(
    const TarselCompiler::Compiler::DebugConfiguration &configuration) const noexcept {
  const auto &dump = configuration.compiledModuleDumpConfiguration;
  llvm::hash_code dumpHash = dump ? llvm::hash_combine(1, std::hash<TarselCompiler::Compiler::MLIRDumpConfiguration>()(*dump))
                                  : llvm::hash_combine(0);
  return llvm::hash_combine(configuration.printIRAfterAll, dumpHash, configuration.enableDebugInfo,
                            configuration.writeDebugInfo);
}
