#include "TarselCompiler/Delegates.h"

#include "TarselCompiler/CompilerErrors.h"

#include <stdexcept>

namespace TarselCompiler::Compiler::Delegates {

std::shared_ptr<SharedBytecode> SharedBytecode::make(ByteRange bytes, Deallocator deallocator) {
  if (bytes.data() == nullptr || bytes.empty())
    throw std::invalid_argument("Cannot create BytecodeBuffer with empty bytes");
  return std::shared_ptr<SharedBytecode>(new SharedBytecode(bytes, std::move(deallocator)));
}

SharedBytecode::~SharedBytecode() {
  if (deallocator_)
    deallocator_(bytes_);
}

std::shared_ptr<SharedBytecode> BinaryGenerator::compile(ByteRange, const std::string &, const CompilationContext &) {
  throw Errors::notImplementedError();
}

std::shared_ptr<SharedBytecode> BinaryGenerator::compile(ByteRange moduleBytecode,
                                                         const std::optional<std::string> &intermediateResult,
                                                         const std::string &outputURL,
                                                         const CompilationContext &context) {
  if (intermediateResult)
    throw Errors::notImplementedError();
  return compile(moduleBytecode, outputURL, context);
}

std::shared_ptr<SharedBytecode> BinaryGenerator::compile(ByteRange moduleBytecode, const std::string &outputURL,
                                                         const BinaryGeneratorContext &context) {
  if (context.inputDirectory)
    return compile(moduleBytecode, context.inputDirectory, outputURL, context.compilationContext);
  return compile(moduleBytecode, outputURL, context.compilationContext);
}

std::shared_ptr<SharedBytecode> BinaryGenerator::compiledModuleBytecode(const std::string &, ByteRange) {
  throw Errors::notImplementedError();
}

} // namespace TarselCompiler::Compiler::Delegates
