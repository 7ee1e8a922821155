#pragma once
// A program with the cast's symbols, and helpers that run "tarsel.cast"
// through the built-in kernel table on arrays over test-owned bytes. The
// helpers every family shares are in ../KernelTestSupport.h.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CastTests {

using KernelTests::arrayOver;
using KernelTests::bytesOf;
using KernelTests::denseBytes;
using KernelTests::Mode;
using KernelTests::valuesIn;
using TarselNumerics::ScalarType;

/// The 24 scalar types the cast converts.
inline const std::vector<ScalarType> &supportedTypes() {
  static const std::vector<ScalarType> types = {
      ScalarType::bool_,        ScalarType::int2,         ScalarType::int4,     ScalarType::uint2,
      ScalarType::uint4,        ScalarType::int8,         ScalarType::int16,    ScalarType::int32,
      ScalarType::int64,        ScalarType::uint8,        ScalarType::uint16,   ScalarType::uint32,
      ScalarType::uint64,       ScalarType::float8e5m2,   ScalarType::float8e4m3fn, ScalarType::float8e8m0fn,
      ScalarType::float4e2m1fn, ScalarType::float16,      ScalarType::float32,  ScalarType::float64,
      ScalarType::bfloat16,     ScalarType::cfloat16,     ScalarType::cfloat32, ScalarType::cfloat64,
  };
  return types;
}

/// Symbols of the test program.
struct CastProgram {
  std::shared_ptr<const TarselRuntime::Zulk::Program> program;
  uint32_t value = 0;         // _MVtarsel.cast
  uint32_t type = 0;          // _MTtarsel.cast -> Meta(NDArray float16 [?, ?])
  uint32_t typeFixed = 0;     // _MTtarsel.cast -> Meta(NDArray int8 [5])
  uint32_t typeToScalar = 0;  // _MTtarsel.cast -> Scalar float32
  uint32_t typeToArray = 0;   // _MTtarsel.cast -> NDArray float16 (a value type, not a type of types)
  uint32_t typeToImage = 0;   // _MTtarsel.cast -> Meta(Image)
  uint32_t longerName = 0;    // _MVtarsel.castx
  uint32_t otherName = 0;     // _MVtarsel.add
  uint32_t unknownName = 0;   // _MVtarsel.no_such_op
};

inline const CastProgram &castProgram() {
  static const CastProgram p = [] {
    using namespace TarselTestSupport;
    ProgramFileBuilder b;
    const uint32_t f16 = b.addScalarType(ScalarType::float16);
    const uint32_t f32 = b.addScalarType(ScalarType::float32);
    const uint32_t i8 = b.addScalarType(ScalarType::int8);
    const uint32_t dynamicHalf = b.addNDArrayType({.elementType = f16, .shape = {-1, -1}});
    const uint32_t fixedInt8 = b.addNDArrayType({.elementType = i8, .shape = {5}});
    const uint32_t image = b.addImageType({.height = 2, .width = 2});
    const uint32_t anyArray = b.addNDArrayType({.elementType = f32, .shape = {-1}});
    auto symbol = [&](const char *name, uint32_t result) {
      return b.addSymbol({.kind = SymbolKind::kernel,
                          .name = name,
                          .inputTypes = {anyArray},
                          .resultTypes = {result},
                          .outputIntents = {OutputIntent::return_}});
    };
    CastProgram c;
    c.value = symbol("_MVtarsel.cast", anyArray);
    c.type = symbol("_MTtarsel.cast", b.addTypeOfTypes("Meta", {dynamicHalf}));
    c.typeFixed = symbol("_MTtarsel.cast", b.addTypeOfTypes("Meta", {fixedInt8}));
    c.typeToScalar = symbol("_MTtarsel.cast", f32);
    c.typeToArray = symbol("_MTtarsel.cast", dynamicHalf);
    c.typeToImage = symbol("_MTtarsel.cast", b.addTypeOfTypes("Meta", {image}));
    c.longerName = symbol("_MVtarsel.castx", anyArray);
    c.otherName = symbol("_MVtarsel.add", anyArray);
    c.unknownName = symbol("_MVtarsel.no_such_op", anyArray);
    c.program = std::make_shared<const TarselRuntime::Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(b.build()));
    return c;
  }();
  return p;
}

inline TarselRuntime::Kernel::ResolutionContext resolutionContext(uint32_t symbol, Mode mode) {
  return KernelTests::resolutionContext(castProgram().program, symbol, mode);
}

/// The table's callable for a symbol of the test program; throws when the
/// table has none.
inline TarselRuntime::Callable resolved(uint32_t symbol, Mode mode) {
  return KernelTests::resolved(castProgram().program, symbol, mode);
}

/// Runs the symbol's callable on registers of `bank`.
inline void invoke(uint32_t symbol, Mode mode, std::vector<TarselRuntime::Register> &bank,
                   const std::vector<uint32_t> &inputs, const std::vector<uint32_t> &outputs) {
  KernelTests::invoke(resolved(symbol, mode), castProgram().program, symbol, bank, inputs, outputs);
}

/// Runs the value phase with input 0 and output 0 of the given arrays.
inline void castArrays(const TarselRuntime::SharedNDArray &source, const TarselRuntime::SharedNDArray &destination,
                       Mode mode = Mode::reference) {
  std::vector<TarselRuntime::Register> bank{TarselRuntimeTests::arrayOperand(source),
                                            TarselRuntimeTests::arrayOperand(destination)};
  invoke(castProgram().value, mode, bank, {0}, {1});
}

/// Casts `count` dense elements held in `source` into a fresh dense array of
/// `destination` type (its bytes start as `fill`) and returns its bytes.
inline std::vector<std::byte> castDense(ScalarType sourceType, std::vector<std::byte> source, int64_t count,
                                        ScalarType destinationType, Mode mode = Mode::reference,
                                        std::byte fill = std::byte{0xA5}) {
  std::vector<std::byte> output(denseBytes(destinationType, count) + 1, fill);
  output.pop_back();
  castArrays(arrayOver(source, sourceType, {count}), arrayOver(output, destinationType, {count}), mode);
  return output;
}

/// The text a KernelError of "tarsel.cast" carries as its detail message;
/// a text naming the difference for another kernel name, kind or error type.
template <class Body> std::string castRefusal(Body &&body) {
  return KernelTests::kernelRefusal("tarsel.cast", std::forward<Body>(body));
}

} // namespace CastTests
