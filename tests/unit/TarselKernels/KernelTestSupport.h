#pragma once
// Helpers every kernel family's tests share: programs with kernel symbols,
// resolving a symbol through the built-in kernel table, invoking a callable
// on a register bank, calling any op by name in either phase and either
// mode, arrays over test-owned bytes, bytes and values, and the text of a
// kernel's refusal. Family helpers (Cast/CastTestSupport.h,
// Unary/UnaryTestSupport.h) build on these with their own programs and
// shortcuts.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/InvocationContext.h"
#include "TarselRuntime/Kernels/BuiltinKernelTable.h"
#include "TarselRuntime/Program/KernelSymbol.h"
#include "TarselRuntime/Program/OperandType.h"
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
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

inline KernelSymbolProgram programWithKernelSymbols(const std::vector<std::string> &names) {
  using namespace TarselTestSupport;
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(ScalarType::float32);
  const uint32_t anyArray = b.addNDArrayType({.elementType = f32, .shape = {-1}});
  KernelSymbolProgram p;
  for (const std::string &name : names)
    p.symbols.push_back(b.addSymbol({.kind = SymbolKind::kernel,
                                     .name = name,
                                     .inputTypes = {anyArray},
                                     .resultTypes = {anyArray},
                                     .outputIntents = {OutputIntent::return_}}));
  p.program = std::make_shared<const TarselRuntime::Zulk::Program>(
      TarselRuntimeTests::programFromBuiltFile(b.build()));
  return p;
}

inline KernelSymbolProgram programWithKernelSymbols(std::initializer_list<const char *> names) {
  return programWithKernelSymbols(std::vector<std::string>(names.begin(), names.end()));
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

// --- Layouts and test data ----------------------------------------------------------

inline int64_t elementCount(const std::vector<int64_t> &shape) {
  return std::accumulate(shape.begin(), shape.end(), int64_t(1), std::multiplies<>());
}

inline std::vector<int64_t> denseStrides(const std::vector<int64_t> &shape) {
  std::vector<int64_t> strides(shape.size(), 1);
  for (std::size_t d = shape.size(); d-- > 1;)
    strides[d - 1] = strides[d] * shape[d];
  return strides;
}

/// Element offsets (in elements) of a strided array in row-major order.
inline std::vector<int64_t> rowMajorOffsets(const std::vector<int64_t> &shape, std::vector<int64_t> strides) {
  if (strides.empty())
    strides = denseStrides(shape);
  std::vector<int64_t> offsets, index(shape.size(), 0);
  for (int64_t k = 0; k < elementCount(shape); ++k) {
    int64_t offset = 0;
    for (std::size_t d = 0; d < index.size(); ++d)
      offset += index[d] * strides[d];
    offsets.push_back(offset);
    for (std::size_t d = index.size(); d-- > 0;) {
      if (++index[d] < shape[d])
        break;
      index[d] = 0;
    }
  }
  return offsets;
}

/// Bytes of a deterministic pseudo-random pattern.
inline std::vector<std::byte> randomBytes(std::size_t n, uint32_t seed) {
  std::vector<std::byte> out(n);
  uint32_t x = seed * 2654435761u + 12345u;
  for (std::byte &b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = std::byte(x >> 3);
  }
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

/// What `describe` says of the KernelError of `kernelName` that `body`
/// throws; "no error" when it throws nothing, and a text naming the
/// difference for another kernel name or error type, so that a comparison
/// with the expected text fails.
template <class Body, class Describe>
std::string kernelErrorText(std::string_view kernelName, Body &&body, Describe &&describe) {
  try {
    body();
  } catch (const TarselRuntime::KernelError &error) {
    if (error.kernelName() != kernelName)
      return "wrong kernel name: " + error.kernelName();
    return describe(error);
  } catch (const std::exception &error) {
    return std::string("other error: ") + error.what();
  }
  return "no error";
}

/// The detail message of the KernelError (invalidParameters) of
/// `kernelName` that `body` throws; "no error" when it throws nothing, and
/// a text naming the difference for another kernel name, kind or error
/// type, so that a comparison with the expected message fails.
template <class Body> std::string kernelRefusal(std::string_view kernelName, Body &&body) {
  return kernelErrorText(kernelName, std::forward<Body>(body), [](const TarselRuntime::KernelError &error) {
    const std::string *message = error.invalidParametersMessage();
    return message ? *message : "not invalidParameters: " + std::string(error.what());
  });
}

// --- Calling any op by name ------------------------------------------------------

/// A program holding, for each op name, its value symbol "_MV<op>" and its
/// type-inference symbol "_MT<op>".
struct OpProgram {
  ProgramPointer program;
  std::map<std::string, uint32_t, std::less<>> valueSymbols;
  std::map<std::string, uint32_t, std::less<>> typeSymbols;

  uint32_t valueSymbol(std::string_view op) const { return symbolOf(valueSymbols, op); }
  uint32_t typeSymbol(std::string_view op) const { return symbolOf(typeSymbols, op); }

private:
  static uint32_t symbolOf(const std::map<std::string, uint32_t, std::less<>> &symbols, std::string_view op) {
    const auto found = symbols.find(op);
    if (found == symbols.end())
      throw std::logic_error("no symbol for " + std::string(op));
    return found->second;
  }
};

inline OpProgram programWithOps(const std::vector<std::string> &ops) {
  std::vector<std::string> names;
  for (const std::string &op : ops) {
    names.push_back("_MV" + op);
    names.push_back("_MT" + op);
  }
  const KernelSymbolProgram built = programWithKernelSymbols(names);
  OpProgram p{built.program, {}, {}};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    p.valueSymbols[ops[i]] = built.symbols[2 * i];
    p.typeSymbols[ops[i]] = built.symbols[2 * i + 1];
  }
  return p;
}

/// Runs the value phase of `op` as the interpreter does, with `inputs` in
/// registers 0 … and `outputs` in the registers after them.
inline void callValue(const OpProgram &program, std::string_view op,
                      const std::vector<TarselRuntime::SharedNDArray> &inputs,
                      const std::vector<TarselRuntime::SharedNDArray> &outputs, Mode mode) {
  std::vector<TarselRuntime::Register> bank;
  std::vector<uint32_t> inputIndices, outputIndices;
  for (const TarselRuntime::SharedNDArray &array : inputs) {
    inputIndices.push_back(static_cast<uint32_t>(bank.size()));
    bank.push_back(arrayRegister(array));
  }
  for (const TarselRuntime::SharedNDArray &array : outputs) {
    outputIndices.push_back(static_cast<uint32_t>(bank.size()));
    bank.push_back(arrayRegister(array));
  }
  const uint32_t symbol = program.valueSymbol(op);
  invoke(resolved(program.program, symbol, mode), program.program, symbol, bank, inputIndices, outputIndices);
}

/// What type inference left in the output registers, and the text of its
/// refusal ("no error" when it succeeded).
struct TypeInferenceRun {
  std::string refusal;
  std::vector<std::optional<TarselRuntime::NDArrayDescriptor>> outputs;
};

/// Runs the type-inference phase of `op` on the given input registers and
/// `outputCount` output registers, which start holding a scalar type as a
/// marker (an output left alone has no array type). A refusal must name
/// `errorName` (the op itself when empty).
inline TypeInferenceRun callTypeInference(const OpProgram &program, std::string_view op,
                                          std::vector<TarselRuntime::Register> inputs, std::size_t outputCount,
                                          Mode mode, std::string_view errorName = {}) {
  std::vector<TarselRuntime::Register> bank = std::move(inputs);
  std::vector<uint32_t> inputIndices, outputIndices;
  for (uint32_t i = 0; i < bank.size(); ++i)
    inputIndices.push_back(i);
  for (std::size_t k = 0; k < outputCount; ++k) {
    outputIndices.push_back(static_cast<uint32_t>(bank.size()));
    bank.push_back(TarselRuntime::Operand(TarselRuntime::OperandType::scalar(ScalarType::int32)));
  }
  const uint32_t symbol = program.typeSymbol(op);
  TypeInferenceRun run;
  run.refusal = kernelRefusal(
      errorName.empty() ? op : errorName, [&] { invoke(resolved(program.program, symbol, mode), program.program, symbol, bank, inputIndices, outputIndices); });
  for (uint32_t index : outputIndices) {
    std::optional<TarselRuntime::NDArrayDescriptor> type;
    if (const auto *operandType = bank[index]->getIf<TarselRuntime::Operand::Kind::type>())
      if (const TarselRuntime::NDArrayDescriptor *descriptor = (*operandType)->ndArrayDescriptor())
        type = *descriptor;
    run.outputs.push_back(std::move(type));
  }
  return run;
}

/// The full description of the KernelError of `kernelName` that `body`
/// throws, of either kind ("Kernel tarsel.cos does not support scalar type
/// int32."); "no error" when it throws nothing, and a text naming the
/// difference for another kernel name or error type.
template <class Body> std::string kernelErrorDescription(std::string_view kernelName, Body &&body) {
  return kernelErrorText(kernelName, std::forward<Body>(body),
                         [](const TarselRuntime::KernelError &error) { return std::string(error.what()); });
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

namespace KernelTests {

/// Test-owned blocks that arrays are made over; they live as long as the
/// store.
class ArrayStore {
public:
  /// An array of `type` and `shape` over the bytes of `values`, laid out as
  /// given from `byteOffset` on (dense unless `strides` say otherwise).
  template <class T>
  TarselRuntime::SharedNDArray array(ScalarType type, std::vector<int64_t> shape, const std::vector<T> &values,
                                     std::vector<int64_t> strides = {}, int64_t byteOffset = 0) {
    std::vector<std::byte> &block = blocks_.emplace_back(std::size_t(byteOffset) + values.size() * sizeof(T));
    if (!values.empty())
      std::memcpy(block.data() + byteOffset, values.data(), values.size() * sizeof(T));
    return arrayOver(block, type, std::move(shape), std::move(strides), byteOffset);
  }
  /// A dense array of `byteCount` bytes all set to `fill`.
  TarselRuntime::SharedNDArray filled(ScalarType type, std::vector<int64_t> shape, std::size_t byteCount,
                                      std::byte fill = std::byte{0xAB}) {
    std::vector<std::byte> &block = blocks_.emplace_back(byteCount, fill);
    return arrayOver(block, type, std::move(shape));
  }

private:
  std::deque<std::vector<std::byte>> blocks_;
};

/// An op name and the one reference-list position that claims it.
struct NamedPosition {
  const char *name;
  std::size_t position;
};

/// Expects the value symbol "_MV<name>" of each row to be claimed, in
/// either mode, by no fast-list resolver and by exactly its reference-list
/// position, and to resolve through the whole table.
inline void expectReferencePositions(std::span<const NamedPosition> rows) {
  KernelProgramBuilder builder;
  std::vector<uint32_t> symbols;
  for (const NamedPosition &row : rows)
    symbols.push_back(builder.symbol(std::string("_MV") + row.name, {}, {}));
  const ProgramPointer program = builder.build();
  const auto fast = TarselRuntime::fastKernelResolvers();
  const auto reference = TarselRuntime::builtinKernelResolvers();
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (Mode mode : {Mode::fast, Mode::reference}) {
      const auto context = resolutionContext(program, symbols[r], mode);
      for (std::size_t i = 0; i < fast.size(); ++i)
        EXPECT_FALSE(fast[i](context)) << rows[r].name << " at fast position " << i;
      for (std::size_t i = 0; i < reference.size(); ++i)
        EXPECT_EQ(reference[i](context).has_value(), i == rows[r].position)
            << rows[r].name << " at reference position " << i;
      EXPECT_TRUE(TarselRuntime::resolveBuiltinKernel(context)) << rows[r].name;
    }
}

/// The first `count` values of type T from an array's first byte on.
template <class T> std::vector<T> valuesOf(const TarselRuntime::SharedNDArray &array, std::size_t count) {
  return valuesIn<T>(bytesAt(array, count * sizeof(T)));
}

} // namespace KernelTests
