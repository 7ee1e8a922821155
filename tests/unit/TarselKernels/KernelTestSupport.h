#pragma once
// Helpers every kernel family's tests share: programs with kernel symbols,
// resolving a symbol through the built-in kernel table, invoking a callable
// on a register bank, arrays over test-owned bytes, bytes and values, and
// the text of a kernel's refusal. Family helpers (Cast/CastTestSupport.h)
// build on these with their own programs and shortcuts.

#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/InvocationContext.h"
#include "TarselRuntime/Kernels/BuiltinKernelTable.h"
#include "TarselRuntime/Program/KernelSymbol.h"
#include "TarselRuntime/Support/KernelError.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace KernelTests {

using TarselNumerics::ScalarType;
using Mode = TarselRuntime::Kernel::ResolverOptions::TarselOperationMode;
using ProgramPointer = std::shared_ptr<const TarselRuntime::Zulk::Program>;

/// A program whose kernel symbols carry the given names, in order (e.g.
/// "_MVtarsel.add", "_MTtarsel.add"); each takes one float32 array of any
/// length and returns one. `symbols[i]` is the number of name i.
struct KernelSymbolProgram {
  ProgramPointer program;
  std::vector<uint32_t> symbols;
};

inline KernelSymbolProgram programWithKernelSymbols(std::initializer_list<const char *> names) {
  using namespace TarselTestSupport;
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(ScalarType::float32);
  const uint32_t anyArray = b.addNDArrayType({.elementType = f32, .shape = {-1}});
  KernelSymbolProgram p;
  for (const char *name : names)
    p.symbols.push_back(b.addSymbol({.kind = SymbolKind::kernel,
                                     .name = name,
                                     .inputTypes = {anyArray},
                                     .resultTypes = {anyArray},
                                     .outputIntents = {OutputIntent::return_}}));
  p.program = std::make_shared<const TarselRuntime::Zulk::Program>(
      TarselRuntimeTests::programFromBuiltFile(b.build()));
  return p;
}

/// The resolution context of a symbol of `program` in `mode`.
inline TarselRuntime::Kernel::ResolutionContext resolutionContext(const ProgramPointer &program, uint32_t symbol,
                                                                  Mode mode) {
  return TarselRuntime::Kernel::ResolutionContext(TarselRuntime::Kernel::Descriptor(program, symbol, 0), {},
                                                  TarselRuntime::Kernel::ResolverOptions{mode});
}

/// The built-in table's callable for a symbol; throws when the table has
/// none.
inline TarselRuntime::Callable resolved(const ProgramPointer &program, uint32_t symbol, Mode mode) {
  std::optional<TarselRuntime::Callable> callable =
      TarselRuntime::resolveBuiltinKernel(resolutionContext(program, symbol, mode));
  if (!callable)
    throw std::logic_error("symbol " + std::to_string(symbol) + " did not resolve");
  return *callable;
}

/// Runs a callable as the interpreter does for a call of `symbol` whose
/// operands are registers of `bank`.
inline void invoke(const TarselRuntime::Callable &callable, const ProgramPointer &program, uint32_t symbol,
                   std::vector<TarselRuntime::Register> &bank, const std::vector<uint32_t> &inputs,
                   const std::vector<uint32_t> &outputs) {
  callable.invoke(TarselRuntime::InvocationContext{.registers = bank,
                                                   .memoryContext = std::nullopt,
                                                   .inputIndices = inputs,
                                                   .outputIndices = outputs,
                                                   .symbol = TarselRuntime::KernelSymbol(program, symbol),
                                                   .profiler = {},
                                                   .intermediateLogger = {}});
}

/// An array over a caller-owned block (which must outlive it), its first
/// element `byteOffset` bytes in.
inline TarselRuntime::SharedNDArray arrayOver(std::vector<std::byte> &block, ScalarType type, std::vector<int64_t> shape,
                                              std::vector<int64_t> strides = {}, int64_t byteOffset = 0,
                                              std::vector<int64_t> interleave = {}) {
  return TarselRuntime::SharedNDArray(TarselRuntimeTests::storageOver(block, byteOffset),
                                      TarselRuntime::DimensionArray(shape), type, TarselRuntime::DimensionArray(strides),
                                      TarselRuntime::DimensionArray(interleave));
}

/// A register holding the array.
inline TarselRuntime::Register arrayRegister(const TarselRuntime::SharedNDArray &array) {
  return TarselRuntimeTests::arrayOperand(array);
}

/// Bytes of `count` dense elements of a type (packed types rounded up).
inline std::size_t denseBytes(ScalarType type, int64_t count) {
  return std::size_t((count * TarselNumerics::bitCount(type) + 7) / 8);
}

/// The bytes of a list of values of one C++ type.
template <class T> std::vector<std::byte> bytesOf(std::initializer_list<T> values) {
  std::vector<std::byte> out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

/// The values of one C++ type held in bytes.
template <class T> std::vector<T> valuesIn(const std::vector<std::byte> &bytes) {
  std::vector<T> out(bytes.size() / sizeof(T));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

/// The detail message of the KernelError (invalidParameters) of
/// `kernelName` that `body` throws; "no error" when it throws nothing, and
/// a text naming the difference for another kernel name, kind or error
/// type, so that a comparison with the expected message fails.
template <class Body> std::string kernelRefusal(std::string_view kernelName, Body &&body) {
  try {
    body();
  } catch (const TarselRuntime::KernelError &error) {
    if (error.kernelName() != kernelName)
      return "wrong kernel name: " + error.kernelName();
    const std::string *message = error.invalidParametersMessage();
    return message ? *message : "not invalidParameters: " + std::string(error.what());
  } catch (const std::exception &error) {
    return std::string("other error: ") + error.what();
  }
  return "no error";
}

} // namespace KernelTests
