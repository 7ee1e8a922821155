#include "QUIB/Compiler/ModuleWriting.h"

namespace QUIB::Compiler {

void write(const TarselCompiler::Compiler::Module &module, const std::string &url) {
  using TarselCompiler::C::Module;
  Module::withParsedModule(module, std::make_shared<TarselCompiler::C::Context>(),
                           [&](const Module &parsed) { parsed.writeOutput(url, Module::Bytecode{}); });
}

} // namespace QUIB::Compiler
