#pragma once
// The engine's module writer: the module is parsed and written through the
// pipeline's output writer as bytecode in the library's default encoding.

#include "TarselCompiler/ModuleIO.h"

#include <string>

namespace QUIB::Compiler {

/// Throws TarselCompiler::Compiler::Errors::invalidValue for a module that
/// does not parse, FileWriteError 518 for a URL that is not a file URL and
/// 512 when the library cannot write the file.
void write(const TarselCompiler::Compiler::Module &module, const std::string &url);

} // namespace QUIB::Compiler
