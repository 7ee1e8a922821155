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
#include "TarselRuntime/Support/Executor.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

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

/// A program under construction for one family's tests: types and kernel
/// symbols of any signature, then the loaded program.
///
///   KernelProgramBuilder p;
///   const uint32_t f32 = p.array(ScalarType::float32, {2, 3});
///   const uint32_t alloc = p.symbol("_MVNDArray.alloc", {}, {f32});
///   ProgramPointer program = p.build();
struct KernelProgramBuilder {
  TarselTestSupport::ProgramFileBuilder b;

  uint32_t scalar(ScalarType type) { return b.addScalarType(type); }
  /// A plain array type (-1 for a dynamic extent).
  uint32_t array(ScalarType type, std::vector<int64_t> shape) {
    return b.addNDArrayType({.elementType = scalar(type), .shape = std::move(shape)});
  }
  /// The type of a register that holds a type.
  uint32_t meta(uint32_t type) { return b.addTypeOfTypes("Meta", {type}); }
  /// A kernel symbol whose outputs all have return intent.
  uint32_t symbol(std::string name, std::vector<uint32_t> inputs, std::vector<uint32_t> results) {
    using TarselTestSupport::OutputIntent;
    const std::size_t outputs = results.size();
    return b.addSymbol({.kind = TarselTestSupport::SymbolKind::kernel,
                        .name = std::move(name),
                        .inputTypes = std::move(inputs),
                        .resultTypes = std::move(results),
                        .outputIntents = std::vector<OutputIntent>(outputs, OutputIntent::return_)});
  }
  /// Finishes the file and loads it; the builder cannot be used afterwards.
  ProgramPointer build() {
    return std::make_shared<const TarselRuntime::Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(b.build()));
  }
};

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

/// Resolves `symbol` through the built-in table and runs it as the
/// interpreter does: registers [0, inputCount) of `bank` are its inputs, the
/// rest its outputs. The bank keeps whatever the call left in it, also when
/// the call throws.
inline void callKernel(const ProgramPointer &program, uint32_t symbol, std::vector<TarselRuntime::Register> &bank,
                       std::size_t inputCount, Mode mode = Mode::reference) {
  std::vector<uint32_t> inputs, outputs;
  for (uint32_t r = 0; r < bank.size(); ++r)
    (r < inputCount ? inputs : outputs).push_back(r);
  invoke(resolved(program, symbol, mode), program, symbol, bank, inputs, outputs);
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

/// A register holding a type.
inline TarselRuntime::Register typeRegister(TarselRuntime::OperandType type) {
  return TarselRuntime::Operand(std::move(type));
}

/// A register holding the array type of `type` and `shape` (no alignments,
/// interleave 1, identity ordering).
inline TarselRuntime::Register arrayTypeRegister(ScalarType type, std::vector<int64_t> shape) {
  return typeRegister(TarselRuntime::OperandType::ndArray(TarselRuntime::NDArrayDescriptor(type, std::move(shape))));
}

/// A register holding a scalar of `type` whose raw storage is `raw`.
inline TarselRuntime::Register scalarRegister(ScalarType type, uint64_t raw) {
  TarselRuntime::Scalar scalar(type, std::nullopt);
  scalar.rawStorage = raw;
  return TarselRuntime::Operand(scalar);
}

/// The shared array a register holds; none for anything else (an array held
/// as a bare view included).
inline std::optional<TarselRuntime::SharedNDArray> arrayIn(const TarselRuntime::Register &reg) {
  const auto *reference = reg ? reg->getIf<TarselRuntime::Operand::Kind::ndArray>() : nullptr;
  const auto *shared = reference ? std::get_if<TarselRuntime::SharedNDArray>(&reference->backing) : nullptr;
  return shared ? std::optional(*shared) : std::nullopt;
}

/// The type a register holds; null for anything else.
inline const TarselRuntime::OperandType *typeIn(const TarselRuntime::Register &reg) {
  const auto *type = reg ? reg->getIf<TarselRuntime::Operand::Kind::type>() : nullptr;
  return type ? type->get() : nullptr;
}

/// The bytes from the first byte of an array's view: `count` of them.
inline std::vector<std::byte> bytesAt(const TarselRuntime::SharedNDArray &array, std::size_t count) {
  const std::byte *start = array.rawView()._view().startAddress();
  return start ? std::vector<std::byte>(start, start + count) : std::vector<std::byte>();
}

/// Bytes of `count` dense elements of a type (packed types rounded up).
inline std::size_t denseBytes(ScalarType type, int64_t count) {
  return std::size_t((count * TarselNumerics::bitCount(type) + 7) / 8);
}

/// The bytes of a list of values of one C++ type.
template <class T> std::vector<std::byte> bytesOf(std::initializer_list<T> values) {
  std::vector<std::byte> out(values.size() * sizeof(T));
  if (!out.empty())
    std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

/// The values of one C++ type held in bytes.
template <class T> std::vector<T> valuesIn(const std::vector<std::byte> &bytes) {
  std::vector<T> out(bytes.size() / sizeof(T));
  if (!out.empty())
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

/// Runs `body(workers)` with 1 and then with 4 workers serving the parallel
/// loops started on this thread, so a test can check that the results do
/// not depend on the worker count.
template <class Body> void forEachWorkerCount(Body &&body) {
  for (std::size_t workers : {std::size_t(1), std::size_t(4)}) {
    TarselRuntime::Executor executor(workers);
    TarselRuntime::ParallelExecutorScope scope(executor);
    body(workers);
  }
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

/// One row of a table of refusals: a symbol, its input registers and the
/// detail message it must refuse them with.
struct RefusalCase {
  const char *what;
  uint32_t symbol;
  std::vector<TarselRuntime::Register> inputs;
  std::string message;
};

/// Runs every case with one empty output register after its inputs and
/// expects the KernelError (invalidParameters) of `kernelName` with the
/// case's message, the output register still empty.
inline void expectRefusals(const ProgramPointer &program, std::string_view kernelName,
                           const std::vector<RefusalCase> &cases) {
  for (const RefusalCase &c : cases) {
    std::vector<TarselRuntime::Register> bank = c.inputs;
    bank.push_back(std::nullopt);
    EXPECT_EQ(kernelRefusal(kernelName, [&] { callKernel(program, c.symbol, bank, c.inputs.size()); }), c.message)
        << c.what;
    EXPECT_FALSE(bank.back()) << c.what << ": the output was written";
  }
}

} // namespace KernelTests
