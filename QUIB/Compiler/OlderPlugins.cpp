#include "QUIB/Compiler/OlderPlugins.h"

#include "QUIB/Compiler/EngineLog.h"

namespace QUIB::Compiler {

namespace {

constexpr const char *segmentWarning =
    "Using segment(moduleBytecode:with:) is not supported, falling back to segmenting without passing `context`.";
constexpr const char *compileWarning =
    "Using compile(moduleBytecode:to:with:) is not supported, falling back to compiling without passing `context`.";

/// A buffer over `bytes` that keeps them alive until it is released.
std::shared_ptr<BytecodeBuffer> bufferOwning(Bytes bytes) {
  auto owned = std::make_shared<Bytes>(std::move(bytes));
  return BytecodeBuffer::make(*owned, [owned](ByteRange) {});
}

Bytes copyOf(const std::shared_ptr<BytecodeBuffer> &buffer) {
  return Bytes(buffer->bytes().begin(), buffer->bytes().end());
}

} // namespace

std::shared_ptr<BytecodeBuffer> Segmenter::segment(ByteRange moduleBytecode) {
  return bufferOwning(segmentBytes(Bytes(moduleBytecode.begin(), moduleBytecode.end())));
}

std::shared_ptr<BytecodeBuffer> Segmenter::segment(ByteRange moduleBytecode, const CompilationContext &) {
  Log::compiler().log(Log::Severity::warning, segmentWarning);
  return segment(moduleBytecode);
}

Bytes Segmenter::segmentBytes(const Bytes &moduleBytecode) { return copyOf(segment(ByteRange(moduleBytecode))); }

Bytes Segmenter::segmentBytes(const Bytes &moduleBytecode, const CompilationContext &) {
  Log::compiler().log(Log::Severity::warning, segmentWarning);
  return segmentBytes(moduleBytecode);
}

std::shared_ptr<BytecodeBuffer> DelegateCompiler::compile(ByteRange moduleBytecode, const std::string &outputURL) {
  return bufferOwning(compileBytes(Bytes(moduleBytecode.begin(), moduleBytecode.end()), outputURL));
}

std::shared_ptr<BytecodeBuffer> DelegateCompiler::compile(ByteRange moduleBytecode, const std::string &outputURL,
                                                          const CompilationContext &) {
  Log::compiler().log(Log::Severity::warning, compileWarning);
  return compile(moduleBytecode, outputURL);
}

Bytes DelegateCompiler::compileBytes(const Bytes &moduleBytecode, const std::string &outputURL) {
  return copyOf(compile(ByteRange(moduleBytecode), outputURL));
}

Bytes DelegateCompiler::compileBytes(const Bytes &moduleBytecode, const std::string &outputURL,
                                     const CompilationContext &) {
  Log::compiler().log(Log::Severity::warning, compileWarning);
  return compileBytes(moduleBytecode, outputURL);
}

} // namespace QUIB::Compiler
