// The pad kernel "tarsel.pad".

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselRuntime/Kernels/Pad/PadKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

using namespace KernelTests;
using TarselRuntime::Register;
using TarselRuntime::SharedNDArray;

/// How a program states the padding mode of its call.
enum class ModeAttr { enumeration, integer, absent };

struct PadProgram {
  ProgramPointer program;
  uint32_t value = 0, type = 0;
};

/// A program whose pad call carries `padding_mode` = `mode` in the given form.
PadProgram padProgram(int64_t mode, ModeAttr form = ModeAttr::enumeration) {
  KernelProgramBuilder p;
  const uint32_t data = p.array(ScalarType::float32, {-1});
  const uint32_t amounts = p.array(ScalarType::int32, {-1});
  std::vector<std::pair<std::string, uint32_t>> entries;
  if (form == ModeAttr::enumeration)
    entries.emplace_back("padding_mode", p.b.addEnumAttr(mode, "mode"));
  if (form == ModeAttr::integer)
    entries.emplace_back("padding_mode", p.b.addIntegerAttr(mode));
  const uint32_t attributes = p.b.addDictionaryAttr(entries);
  PadProgram s;
  for (const char *kind : {"_MV", "_MT"}) {
    const bool isType = kind[2] == 'T';
    const uint32_t symbol = p.b.addSymbol({.kind = TarselTestSupport::SymbolKind::kernel,
                                           .name = std::string(kind) + "tarsel.pad",
                                           .inputTypes = {data, amounts, data},
                                           .resultTypes = {isType ? p.meta(data) : data},
                                           .outputIntents = {TarselTestSupport::OutputIntent::return_},
                                           .attributes = attributes});
    (isType ? s.type : s.value) = symbol;
  }
  s.program = p.build();
  return s;
}

/// Arrays over blocks the test owns.
struct Blocks {
  std::deque<std::vector<std::byte>> owned;
  SharedNDArray array(ScalarType type, std::vector<std::byte> bytes, std::vector<int64_t> shape,
                      std::vector<int64_t> strides = {}) {
    owned.push_back(std::move(bytes));
    return arrayOver(owned.back(), type, std::move(shape), std::move(strides));
  }
  SharedNDArray amounts(std::initializer_list<int32_t> pads) {
    return array(ScalarType::int32, bytesOf<int32_t>(pads), {int64_t(pads.size())});
  }
};

/// Runs the value phase; the output is a dense array of `outShape`.
std::vector<std::byte> pad(int64_t mode, ScalarType type, const SharedNDArray &input, const SharedNDArray &amounts,
                           const SharedNDArray &constant, const std::vector<int64_t> &outShape) {
  std::vector<std::byte> out(denseBytes(type, elementCount(outShape)), std::byte{0xEE});
  const PadProgram p = padProgram(mode);
  std::vector<Register> bank{arrayRegister(input), arrayRegister(amounts), arrayRegister(constant),
                             arrayRegister(arrayOver(out, type, outShape))};
  callKernel(p.program, p.value, bank, 3);
  return out;
}

std::vector<float> padFloats(int64_t mode, std::vector<float> values, std::initializer_list<int32_t> pads,
                             float constant = 9.0f) {
  Blocks blocks;
  const int64_t n = std::ssize(values);
  std::vector<std::byte> bytes(values.size() * 4);
  if (!values.empty())
    std::memcpy(bytes.data(), values.data(), bytes.size());
  const SharedNDArray input = blocks.array(ScalarType::float32, bytes, {n});
  const int64_t outExtent = n + *pads.begin() + *(pads.begin() + 1);
  return valuesIn<float>(pad(mode, ScalarType::float32, input, blocks.amounts(pads),
                             blocks.array(ScalarType::float32, bytesOf<float>({constant}), {}), {outExtent}));
}

TEST(PadKernelTest, EachModeFillsTheNewPositionsOfALine) {
  const struct {
    int64_t mode;
    std::vector<float> expected;
  } cases[] = {
      {0, {2, 3, 1, 2, 3, 1, 2}}, // circular
      {1, {9, 9, 1, 2, 3, 9, 9}}, // constant 9
      {2, {3, 2, 1, 2, 3, 2, 1}}, // reflect
      {3, {1, 1, 1, 2, 3, 3, 3}}, // replicate
      {4, {2, 1, 1, 2, 3, 3, 2}}, // symmetric
  };
  for (const auto &c : cases)
    EXPECT_EQ(padFloats(c.mode, {1, 2, 3}, {2, 2}), c.expected) << "mode " << c.mode;
}

TEST(PadKernelTest, NegativeAmountsRemoveElementsInEveryMode) {
  for (int64_t mode = 0; mode <= 4; ++mode) {
    EXPECT_EQ(padFloats(mode, {1, 2, 3}, {-1, 0}), (std::vector<float>{2, 3})) << mode;
    EXPECT_EQ(padFloats(mode, {1, 2, 3}, {0, -1}), (std::vector<float>{1, 2})) << mode;
  }
  // A crop on one side and padding on the other: circular wraps around the
  // whole input, not the part that is kept.
  EXPECT_EQ(padFloats(0, {1, 2, 3, 4}, {-2, 3}), (std::vector<float>{3, 4, 1, 2, 3}));
}

TEST(PadKernelTest, ConstantModePadsTheRowsAndColumnsOfAMatrix) {
  Blocks blocks;
  const SharedNDArray input = blocks.array(ScalarType::float32, bytesOf<float>({1, 2, 3, 4}), {2, 2});
  const std::vector<float> out = valuesIn<float>(pad(1, ScalarType::float32, input, blocks.amounts({1, 0, 0, 1}),
                                                     blocks.array(ScalarType::float32, bytesOf<float>({0}), {}), {3, 3}));
  EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 1, 2, 0, 3, 4, 0}));
}

TEST(PadKernelTest, ARankZeroInputIsCopied) {
  Blocks blocks;
  const SharedNDArray input = blocks.array(ScalarType::int32, bytesOf<int32_t>({-7}), {});
  const SharedNDArray amounts = blocks.array(ScalarType::int32, {}, {0});
  for (int64_t mode = 0; mode <= 4; ++mode)
    EXPECT_EQ(valuesIn<int32_t>(pad(mode, ScalarType::int32, input, amounts,
                                    blocks.array(ScalarType::int32, bytesOf<int32_t>({5}), {}), {})),
              std::vector<int32_t>{-7});
}

// --- An independent reference: pad one axis at a time. ----------------------------

/// Pads one line by the table of modes, built from slices of the line.
std::vector<int32_t> padLine(int64_t mode, const std::vector<int32_t> &line, int64_t before, int64_t after, int32_t c) {
  const int64_t n = std::ssize(line);
  std::vector<int32_t> out;
  for (int64_t k = before; k > 0; --k) {
    switch (mode) {
    case 0: out.push_back(line[std::size_t(((-k) % n + n) % n)]); break;
    case 1: out.push_back(c); break;
    case 2: out.push_back(line[std::size_t(k)]); break;
    case 3: out.push_back(line.front()); break;
    default: out.push_back(line[std::size_t(k - 1)]); break;
    }
  }
  out.insert(out.end(), line.begin() + std::max<int64_t>(0, -before), line.end() - std::max<int64_t>(0, -after));
  for (int64_t k = 1; k <= after; ++k) {
    switch (mode) {
    case 0: out.push_back(line[std::size_t((n - 1 + k) % n)]); break;
    case 1: out.push_back(c); break;
    case 2: out.push_back(line[std::size_t(n - 1 - k)]); break;
    case 3: out.push_back(line.back()); break;
    default: out.push_back(line[std::size_t(n - k)]); break;
    }
  }
  return out;
}

/// Pads a dense row-major array axis by axis.
std::vector<int32_t> padReference(int64_t mode, std::vector<int32_t> data, std::vector<int64_t> shape,
                                  const std::vector<int32_t> &pads, int32_t c) {
  for (std::size_t axis = 0; axis < shape.size(); ++axis) {
    int64_t outer = 1, inner = 1;
    for (std::size_t d = 0; d < axis; ++d)
      outer *= shape[d];
    for (std::size_t d = axis + 1; d < shape.size(); ++d)
      inner *= shape[d];
    const int64_t n = shape[axis], m = n + pads[2 * axis] + pads[2 * axis + 1];
    std::vector<int32_t> next(std::size_t(outer * m * inner));
    for (int64_t o = 0; o < outer; ++o)
      for (int64_t i = 0; i < inner; ++i) {
        std::vector<int32_t> line;
        for (int64_t k = 0; k < n; ++k)
          line.push_back(data[std::size_t((o * n + k) * inner + i)]);
        const std::vector<int32_t> padded = padLine(mode, line, pads[2 * axis], pads[2 * axis + 1], c);
        for (int64_t k = 0; k < m; ++k)
          next[std::size_t((o * m + k) * inner + i)] = padded[std::size_t(k)];
      }
    data = std::move(next);
    shape[axis] = m;
  }
  return data;
}

TEST(PadKernelTest, MatchesAxisByAxisPaddingOnATransposedInputWithAnyWorkerCount) {
  // [40, 60, 30] read through a transposed view of a [30, 60, 40] block, so
  // that no axis is contiguous; large enough to run on several workers.
  const std::vector<int64_t> shape{40, 60, 30};
  const std::vector<int32_t> pads{2, -3, 1, 4, 3, 3};
  std::vector<int32_t> dense(std::size_t(elementCount(shape)));
  std::vector<std::byte> block(dense.size() * 4);
  const std::vector<std::byte> noise = randomBytes(block.size(), 7);
  std::vector<int32_t> stored = valuesIn<int32_t>(noise);
  // Element [a, b, c] of the view lives at c * 2400 + b * 40 + a.
  for (int64_t a = 0; a < 40; ++a)
    for (int64_t b = 0; b < 60; ++b)
      for (int64_t c = 0; c < 30; ++c)
        dense[std::size_t((a * 60 + b) * 30 + c)] = stored[std::size_t(c * 2400 + b * 40 + a)];
  std::memcpy(block.data(), stored.data(), block.size());
  std::vector<int64_t> outShape(3);
  for (std::size_t d = 0; d < 3; ++d)
    outShape[d] = shape[d] + pads[2 * d] + pads[2 * d + 1];

  for (int64_t mode = 0; mode <= 4; ++mode) {
    const std::vector<int32_t> expected = padReference(mode, dense, shape, pads, -5);
    forEachWorkerCount([&](std::size_t workers) {
      Blocks blocks;
      const SharedNDArray input = arrayOver(block, ScalarType::int32, shape, {1, 40, 2400});
      const SharedNDArray amounts = blocks.array(ScalarType::int32, bytesOf<int32_t>({2, -3, 1, 4, 3, 3}), {6});
      const std::vector<int32_t> out = valuesIn<int32_t>(pad(
          mode, ScalarType::int32, input, amounts, blocks.array(ScalarType::int32, bytesOf<int32_t>({-5}), {}), outShape));
      EXPECT_EQ(out, expected) << "mode " << mode << ", " << workers << " workers";
    });
  }
}

TEST(PadKernelTest, WritesThroughTheStridesOfAnOutputView) {
  Blocks blocks;
  const SharedNDArray input = blocks.array(ScalarType::int16, bytesOf<int16_t>({1, 2, 3, 4}), {2, 2});
  // A [3, 3] output stored transposed inside a [3, 3] block.
  std::vector<std::byte> out(18, std::byte{0});
  const PadProgram p = padProgram(3);
  std::vector<Register> bank{arrayRegister(input), arrayRegister(blocks.amounts({0, 1, 1, 0})),
                             arrayRegister(blocks.array(ScalarType::int16, bytesOf<int16_t>({0}), {})),
                             arrayRegister(arrayOver(out, ScalarType::int16, {3, 3}, {1, 3}))};
  callKernel(p.program, p.value, bank, 3);
  // Replicate of [[1, 2], [3, 4]] by one row below and one column in front.
  EXPECT_EQ(valuesIn<int16_t>(out), (std::vector<int16_t>{1, 3, 3, 1, 3, 3, 2, 4, 4}));
}

TEST(PadKernelTest, EveryServedTypeKeepsItsElementBitsAndTheConstantBits) {
  const ScalarType served[] = {ScalarType::bool_,      ScalarType::int8,         ScalarType::int16,
                               ScalarType::int32,      ScalarType::int64,        ScalarType::uint8,
                               ScalarType::uint16,     ScalarType::uint32,       ScalarType::uint64,
                               ScalarType::float8e5m2, ScalarType::float8e4m3fn, ScalarType::float16,
                               ScalarType::bfloat16,   ScalarType::float32,      ScalarType::float64};
  for (ScalarType type : served) {
    Blocks blocks;
    const std::size_t w = std::size_t(TarselNumerics::byteCount(type));
    std::vector<std::byte> elements = randomBytes(3 * w, 11);
    if (type == ScalarType::bool_)
      elements = {std::byte{1}, std::byte{0}, std::byte{1}};
    // A constant whose bits are all set (bool: any set bit means true).
    const std::vector<std::byte> constantBits(w, std::byte{0xFF});
    const std::vector<std::byte> out =
        pad(1, type, blocks.array(type, elements, {3}), blocks.amounts({1, 1}), blocks.array(type, constantBits, {}), {5});
    std::vector<std::byte> expected = type == ScalarType::bool_ ? std::vector<std::byte>{std::byte{1}} : constantBits;
    expected.insert(expected.end(), elements.begin(), elements.end());
    expected.insert(expected.end(), expected.begin(), expected.begin() + std::ptrdiff_t(w));
    EXPECT_EQ(out, expected) << TarselNumerics::name(type);
  }
}

TEST(PadKernelTest, ConstantNegativeZeroAndComplexElementsKeepTheirBits) {
  Blocks blocks;
  const std::vector<std::byte> out = pad(1, ScalarType::float32, blocks.array(ScalarType::float32, bytesOf<float>({1}), {1}),
                                         blocks.amounts({1, 0}), blocks.array(ScalarType::float32, bytesOf<float>({-0.0f}), {}), {2});
  EXPECT_EQ(valuesIn<uint32_t>(out)[0], 0x80000000u);

  // cfloat64 elements (16 bytes) in symmetric mode.
  const std::vector<std::byte> elements = randomBytes(32, 3);
  const std::vector<std::byte> complexOut =
      pad(4, ScalarType::cfloat64, blocks.array(ScalarType::cfloat64, elements, {2}), blocks.amounts({1, 0}),
          blocks.array(ScalarType::cfloat64, elements, {2}), {3});
  std::vector<std::byte> expected(elements.begin(), elements.begin() + 16);
  expected.insert(expected.end(), elements.begin(), elements.end());
  EXPECT_EQ(complexOut, expected);
}

TEST(PadKernelTest, TypeInferenceGivesThePaddedShapeOrRefuses) {
  const OpProgram ops = programWithOps({"tarsel.pad"});
  Blocks blocks;
  const auto infer = [&](Register input, Register amounts) {
    return callTypeInference(ops, "tarsel.pad", {std::move(input), std::move(amounts), arrayTypeRegister(ScalarType::float32, {})}, 1,
                             Mode::reference);
  };
  const TypeInferenceRun ok = infer(arrayTypeRegister(ScalarType::bfloat16, {3, 4}), arrayRegister(blocks.amounts({1, 2, -1, 0})));
  ASSERT_EQ(ok.refusal, "no error");
  ASSERT_TRUE(ok.outputs[0]);
  EXPECT_EQ(ok.outputs[0]->scalarType(), ScalarType::bfloat16);
  EXPECT_EQ(std::vector<int64_t>(ok.outputs[0]->shape().begin(), ok.outputs[0]->shape().end()),
            (std::vector<int64_t>{6, 3}));

  const struct {
    const char *what;
    Register input, amounts;
    std::string message;
  } cases[] = {
      {"no input array", scalarRegister(ScalarType::int32, 0), arrayRegister(blocks.amounts({1, 1})),
       "Expected tensor input at index 0."},
      {"padding only a type", arrayTypeRegister(ScalarType::float32, {3}), arrayTypeRegister(ScalarType::int32, {2}),
       "Expected padding to be available during type inference (param intent)."},
      {"too many entries", arrayTypeRegister(ScalarType::float32, {3}), arrayRegister(blocks.amounts({1, 1, 1})),
       "Expected padding to be a 1D tensor of size 2 * input.rank"},
      {"rank 2 amounts", arrayTypeRegister(ScalarType::float32, {3}),
       arrayRegister(blocks.array(ScalarType::int32, bytesOf<int32_t>({1, 1}), {1, 2})),
       "Expected padding to be a 1D tensor of size 2 * input.rank"},
      {"int8 amounts", arrayTypeRegister(ScalarType::float32, {3}),
       arrayRegister(blocks.array(ScalarType::int8, bytesOf<int8_t>({1, 1}), {2})),
       "Expected padding to be (u)int16 or (u)int32 type"},
      {"int64 amounts", arrayTypeRegister(ScalarType::float32, {3}),
       arrayRegister(blocks.array(ScalarType::int64, bytesOf<int64_t>({1, 1}), {2})),
       "Expected padding to be (u)int16 or (u)int32 type"},
      {"negative extent", arrayTypeRegister(ScalarType::float32, {3}), arrayRegister(blocks.amounts({-2, -2})),
       "Padding gives dimension 0 the negative extent -1."},
  };
  for (const auto &c : cases) {
    const TypeInferenceRun run = infer(c.input, c.amounts);
    EXPECT_EQ(run.refusal, c.message) << c.what;
    EXPECT_FALSE(run.outputs[0]) << c.what;
  }
}

TEST(PadKernelTest, UnsignedPaddingAmountsAreZeroExtended) {
  const OpProgram ops = programWithOps({"tarsel.pad"});
  Blocks blocks;
  const TypeInferenceRun run = callTypeInference(
      ops, "tarsel.pad",
      {arrayTypeRegister(ScalarType::float32, {2}),
       arrayRegister(blocks.array(ScalarType::uint16, bytesOf<uint16_t>({40000, 1}), {2})),
       arrayTypeRegister(ScalarType::float32, {})},
      1, Mode::reference);
  ASSERT_TRUE(run.outputs[0]) << run.refusal;
  EXPECT_EQ(run.outputs[0]->shape()[0], 40003);
}

/// The refusal of a value call of `mode`; the output stays untouched.
std::string padRefusal(int64_t mode, ModeAttr form, ScalarType type, std::vector<int64_t> shape,
                       std::initializer_list<int32_t> pads, ScalarType constantType, std::vector<int64_t> outShape) {
  Blocks blocks;
  const PadProgram p = padProgram(mode, form);
  std::vector<std::byte> out(denseBytes(type, elementCount(outShape)) + 1, std::byte{0xEE});
  const std::vector<std::byte> before = out;
  std::vector<Register> bank{
      arrayRegister(blocks.array(type, std::vector<std::byte>(denseBytes(type, elementCount(shape))), shape)),
      arrayRegister(blocks.amounts(pads)),
      arrayRegister(blocks.array(constantType, std::vector<std::byte>(16), {})),
      arrayRegister(arrayOver(out, type, outShape))};
  const std::string refusal = kernelRefusal("tarsel.pad", [&] { callKernel(p.program, p.value, bank, 3); });
  EXPECT_EQ(out, before) << refusal << ": the output was written";
  return refusal;
}

TEST(PadKernelTest, ValueInferenceRefusesBeforeWriting) {
  using enum ScalarType;
  const auto f32 = float32;
  const struct {
    const char *what;
    std::string refusal, expected;
  } cases[] = {
      {"mode 5", padRefusal(5, ModeAttr::enumeration, f32, {3}, {1, 1}, f32, {5}), "Unknown padding mode 5"},
      {"mode -1", padRefusal(-1, ModeAttr::enumeration, f32, {3}, {1, 1}, f32, {5}), "Unknown padding mode -1"},
      {"integer attribute", padRefusal(1, ModeAttr::integer, f32, {3}, {1, 1}, f32, {5}),
       "Expected pad mode to be specified as attr"},
      {"no attribute", padRefusal(1, ModeAttr::absent, f32, {3}, {1, 1}, f32, {5}),
       "Expected pad mode to be specified as attr"},
      {"float32 constant for float64", padRefusal(1, ModeAttr::enumeration, float64, {3}, {1, 1}, f32, {5}),
       "Expected the padding constant to have scalar type float64, but it has float32."},
      {"circular over extent 0", padRefusal(0, ModeAttr::enumeration, f32, {0}, {1, 1}, f32, {2}),
       "Cannot pad dimension 0 of extent 0 in circular mode."},
      {"replicate over extent 0", padRefusal(3, ModeAttr::enumeration, f32, {2, 0}, {0, 0, 2, 0}, f32, {2, 2}),
       "Cannot pad dimension 1 of extent 0 in replicate mode."},
      {"reflect beyond one mirror", padRefusal(2, ModeAttr::enumeration, f32, {3}, {3, 0}, f32, {6}),
       "Padding of dimension 0 in reflect mode must be at most 2 on each side, but got 3 and 0."},
      {"reflect after beyond one mirror", padRefusal(2, ModeAttr::enumeration, f32, {3}, {-2, 3}, f32, {4}),
       "Padding of dimension 0 in reflect mode must be at most 2 on each side, but got -2 and 3."},
      {"symmetric beyond one mirror", padRefusal(4, ModeAttr::enumeration, f32, {3}, {0, 4}, f32, {7}),
       "Padding of dimension 0 in symmetric mode must be at most 3 on each side, but got 0 and 4."},
      {"output of the wrong shape", padRefusal(3, ModeAttr::enumeration, f32, {3}, {1, 1}, f32, {4}),
       "Expected the output to have shape [5], but it has shape [4]."},
      {"int4 input", padRefusal(3, ModeAttr::enumeration, int4, {3}, {1, 1}, int4, {5}),
       "Unhandled scalar type in PadKernel"},
      {"complex constant", padRefusal(1, ModeAttr::enumeration, cfloat32, {3}, {1, 0}, cfloat32, {4}),
       "Scalar.value called with an unhandled type"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.refusal, c.expected) << c.what;
}

TEST(PadKernelTest, EdgeCasesOfTheMappingThatStayInside) {
  // Reflect by exactly n - 1 and symmetric by exactly n, the widest single
  // mirrors; constant mode over an extent-0 input gives only the constant.
  EXPECT_EQ(padFloats(2, {1, 2, 3}, {2, 2}), (std::vector<float>{3, 2, 1, 2, 3, 2, 1}));
  EXPECT_EQ(padFloats(4, {1, 2}, {2, 2}), (std::vector<float>{2, 1, 1, 2, 2, 1}));
  EXPECT_EQ(padFloats(1, {}, {1, 2}), (std::vector<float>{9, 9, 9}));
  // Circular wraps amounts larger than the extent.
  EXPECT_EQ(padFloats(0, {1, 2}, {3, 3}), (std::vector<float>{2, 1, 2, 1, 2, 1, 2, 1}));
  // A complex input in constant mode that only crops needs no constant.
  Blocks blocks;
  const std::vector<std::byte> elements = randomBytes(24, 5);
  const std::vector<std::byte> out = pad(1, ScalarType::cfloat32, blocks.array(ScalarType::cfloat32, elements, {3}),
                                         blocks.amounts({-1, 0}), blocks.array(ScalarType::int8, {std::byte{0}}, {}), {2});
  EXPECT_EQ(out, std::vector<std::byte>(elements.begin() + 8, elements.end()));
}

TEST(PadKernelTest, ResolvesOnlyItsOwnName) {
  const KernelSymbolProgram p =
      programWithKernelSymbols({"_MTtarsel.pad", "_MVtarsel.pad", "tarsel.pad", "$tarsel.pad", "tarsel.padding",
                                "tarsel.pa", "Tarsel.pad"});
  const auto kindOf = [&](std::size_t i) -> std::string {
    const std::optional<TarselRuntime::Callable> c =
        TarselRuntime::Pad::resolvePadKernel(resolutionContext(p.program, p.symbols[i], Mode::reference));
    if (!c)
      return "none";
    return c->kind() == TarselRuntime::CallableKind::inferType ? "type" : "value";
  };
  EXPECT_EQ(kindOf(0), "type");
  for (std::size_t i : {1, 2, 3})
    EXPECT_EQ(kindOf(i), "value") << i;
  for (std::size_t i : {4, 5, 6})
    EXPECT_EQ(kindOf(i), "none") << i;
}

} // namespace
