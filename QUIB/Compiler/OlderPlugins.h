#pragma once
// The engine's older delegate plug-in protocols. The engine driver refuses
// to compile with any of them; only their own defaults call their
// requirements. A conformer provides at least one of the two context-free
// forms: each default of those calls the other. The context-taking forms
// log a warning and fall back to the context-free ones.

#include "QUIB/Compiler/CompilerRecords.h"

#include "TarselCompiler/Delegates.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace QUIB::Compiler {

using BytecodeBuffer = TarselCompiler::Compiler::Delegates::SharedBytecode;
using ByteRange = TarselCompiler::Compiler::Delegates::ByteRange;
/// A byte buffer value.
using Bytes = std::vector<std::byte>;

class Segmenter {
public:
  virtual ~Segmenter() = default;
  virtual DelegateConfiguration configuration() const { return {}; }
  /// Default: segmentBytes on a copy of the range.
  virtual std::shared_ptr<BytecodeBuffer> segment(ByteRange moduleBytecode);
  /// Default: warns, then segment(moduleBytecode).
  virtual std::shared_ptr<BytecodeBuffer> segment(ByteRange moduleBytecode, const CompilationContext &context);
  /// Default: segment on the bytes, copied out.
  virtual Bytes segmentBytes(const Bytes &moduleBytecode);
  /// Default: warns, then segmentBytes(moduleBytecode).
  virtual Bytes segmentBytes(const Bytes &moduleBytecode, const CompilationContext &context);
};

class DelegateCompiler {
public:
  virtual ~DelegateCompiler() = default;
  virtual DelegateConfiguration configuration() const { return {}; }
  virtual std::string identifier() const { return {}; }
  virtual std::shared_ptr<BytecodeBuffer> compile(ByteRange moduleBytecode, const std::string &outputURL);
  virtual std::shared_ptr<BytecodeBuffer> compile(ByteRange moduleBytecode, const std::string &outputURL,
                                                  const CompilationContext &context);
  virtual Bytes compileBytes(const Bytes &moduleBytecode, const std::string &outputURL);
  virtual Bytes compileBytes(const Bytes &moduleBytecode, const std::string &outputURL,
                             const CompilationContext &context);
};

} // namespace QUIB::Compiler
