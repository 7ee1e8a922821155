#pragma once
// The example program: one function `main` that casts its float32 [2, 3]
// input `x` to the float16 [2, 3] output `y` and keeps the last input in
// its float32 [2, 3] state `s`. Both steps are calls of the built-in
// `tarsel.cast` kernel, with the operation identifiers 1 and 2.

#include "tests/support/ProgramFileBuilder.h"

namespace TarselExamples {

inline TarselTestSupport::BuiltFile buildExampleProgram() {
  using namespace TarselTestSupport;
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  const uint32_t f16 = b.addScalarType(TarselNumerics::ScalarType::float16);
  const uint32_t floats = b.addNDArrayType({.elementType = f32, .shape = {2, 3}});
  const uint32_t halves = b.addNDArrayType({.elementType = f16, .shape = {2, 3}});
  auto cast = [&](uint32_t from, uint32_t to) {
    return b.addSymbol({.kind = SymbolKind::kernel,
                        .name = "_MVtarsel.cast",
                        .inputTypes = {from},
                        .resultTypes = {to},
                        .outputIntents = {OutputIntent::return_}});
  };
  auto names = [&](std::initializer_list<const char *> list) {
    std::vector<uint32_t> elements;
    for (const char *name : list)
      elements.push_back(b.addStringAttr(name));
    return b.addCompositeAttr(elements);
  };
  const uint32_t toHalf = cast(floats, halves);
  const uint32_t toFloat = cast(floats, floats);
  // Registers: x = 0, y = 1, s = 2.
  const uint32_t main = b.addSymbol({.kind = SymbolKind::function,
                                     .name = "main",
                                     .inputTypes = {floats},
                                     .resultTypes = {halves, floats},
                                     .outputIntents = {OutputIntent::out, OutputIntent::inout},
                                     .attributes = b.addDictionaryAttr(
                                         {{"inputs", names({"x"})}, {"outputs", names({"y", "s"})}})});
  b.addFunction({.symbol = main,
                 .regions = {{.operations = {OperationSpec::call(toHalf, {0}, {1}).withOpId(1),
                                             OperationSpec::call(toFloat, {0}, {2}).withOpId(2)}}}});
  return b.build();
}

} // namespace TarselExamples
