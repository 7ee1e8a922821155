// The where and not kernels against references written here: every scalar
// type selected bit for bit (packed types element by element, neighbours
// kept), rank 0, layouts against dense copies, short operands refused before
// anything is written, resolution by symbol kind, and the logical negation.

#include "tests/unit/TarselKernels/Compare/CompareTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace CompareTests;

/// Raw bits of element k of a dense buffer of `type`.
uint64_t bitsAt(const Bytes &b, ScalarType type, int64_t k, int byteLane = 0) {
  const int w = TarselNumerics::bitCount(type);
  if (w < 8) {
    uint64_t v = 0;
    for (int i = 0; i < w; ++i) {
      const int64_t bit = k * w + i;
      v |= uint64_t((std::to_integer<unsigned>(b[std::size_t(bit / 8)]) >> (bit % 8)) & 1u) << i;
    }
    return v;
  }
  return std::to_integer<uint64_t>(b[std::size_t(k * TarselNumerics::byteCount(type) + byteLane)]);
}

TEST(WhereKernel, EveryScalarTypeSelectsBitForBit) {
  const int64_t n = 13; // odd, so packed outputs end inside a byte
  for (std::size_t t = 0; t < TarselNumerics::scalarTypeCount; ++t)
    for (Mode mode : bothModes) {
      const auto type = static_cast<ScalarType>(t);
      SCOPED_TRACE(std::string(TarselNumerics::name(type)));
      const std::size_t size = denseBytes(type, n);
      Bytes yes = randomBytes(size, 1 + uint32_t(t)), no = randomBytes(size, 100 + uint32_t(t));
      Bytes cond = randomBytes(std::size_t(n), 7);
      cond[0] = std::byte{0};
      cond[1] = std::byte{255};
      cond[2] = std::byte{2};
      const Bytes before = randomBytes(size + 1, 55);
      Bytes out = before;
      const TypeInferenceRun run = callTypeInference(
          ops(), "tarsel.where",
          {arrayTypeRegister(ScalarType::bool_, {n}), arrayTypeRegister(type, {n}), arrayTypeRegister(type, {n})}, 1,
          mode);
      ASSERT_EQ(run.refusal, "no error");
      EXPECT_EQ(run.outputs[0]->scalarType(), type);
      callValue(ops(), "tarsel.where",
                {arrayOver(cond, ScalarType::bool_, {n}), arrayOver(yes, type, {n}), arrayOver(no, type, {n})},
                {arrayOver(out, type, {n})}, mode);
      const int lanes = std::max(1, TarselNumerics::byteCount(type));
      const bool packed = TarselNumerics::bitCount(type) < 8;
      for (int64_t k = 0; k < n; ++k)
        for (int lane = 0; lane < (packed ? 1 : lanes); ++lane)
          ASSERT_EQ(bitsAt(out, type, k, lane),
                    bitsAt(std::to_integer<int>(cond[std::size_t(k)]) ? yes : no, type, k, lane))
              << k << " lane " << lane;
      // Bits after the last element and the spare byte are untouched.
      const int w = TarselNumerics::bitCount(type);
      const int64_t usedBits = n * (packed ? w : 8 * lanes);
      for (int64_t bit = usedBits; bit < int64_t(out.size()) * 8; ++bit)
        ASSERT_EQ((std::to_integer<int>(out[std::size_t(bit / 8)]) >> (bit % 8)) & 1,
                  (std::to_integer<int>(before[std::size_t(bit / 8)]) >> (bit % 8)) & 1)
            << bit;
    }
}

TEST(WhereKernel, RankZeroLayoutsAndPackedConditions) {
  for (Mode mode : bothModes) {
    Bytes c = bytesOf<uint8_t>({1}), a = bytesOf<double>({-0.0}), b = bytesOf<double>({1.0}), o(8);
    callValue(ops(), "tarsel.where",
              {arrayOver(c, ScalarType::bool_, {}), arrayOver(a, ScalarType::float64, {}), arrayOver(b, ScalarType::float64, {})},
              {arrayOver(o, ScalarType::float64, {})}, mode);
    EXPECT_EQ(o, a);
    // Transposed condition, strided values, transposed output against the
    // row-major pairing of each view.
    const int64_t r = 5, k = 7;
    Bytes cond = randomBytes(std::size_t(r * k), 3), yes = randomBytes(std::size_t(r * k * 2 * 4), 4),
          no = randomBytes(std::size_t(r * k * 4), 5), out(std::size_t(r * k * 4), std::byte{0});
    callValue(ops(), "tarsel.where",
              {arrayOver(cond, ScalarType::bool_, {r, k}, {1, r}), arrayOver(yes, ScalarType::int32, {r, k}, {2 * k, 2}),
               arrayOver(no, ScalarType::int32, {r, k})},
              {arrayOver(out, ScalarType::int32, {r, k}, {1, r})}, mode);
    const auto oc = rowMajorOffsets({r, k}, {1, r}), oy = rowMajorOffsets({r, k}, {2 * k, 2}),
               on = rowMajorOffsets({r, k}, {}), oo = rowMajorOffsets({r, k}, {1, r});
    for (std::size_t i = 0; i < oc.size(); ++i) {
      const Bytes &src = std::to_integer<int>(cond[std::size_t(oc[i])]) ? yes : no;
      const int64_t from = std::to_integer<int>(cond[std::size_t(oc[i])]) ? oy[i] : on[i];
      ASSERT_EQ(0, std::memcmp(out.data() + 4 * oo[i], src.data() + 4 * from, 4)) << i;
    }
    // A uint2 condition is read packed: elements 1, 0, 3, 2.
    Bytes c2 = bytesOf<uint8_t>({0b10110001}), t8 = bytesOf<uint8_t>({1, 2, 3, 4}), f8 = bytesOf<uint8_t>({9, 9, 9, 9}),
          o8(4);
    callValue(ops(), "tarsel.where",
              {arrayOver(c2, ScalarType::uint2, {4}), arrayOver(t8, ScalarType::uint8, {4}), arrayOver(f8, ScalarType::uint8, {4})},
              {arrayOver(o8, ScalarType::uint8, {4})}, mode);
    EXPECT_EQ(o8, bytesOf<uint8_t>({1, 9, 3, 4}));
  }
}

TEST(WhereKernel, Refusals) {
  for (Mode mode : bothModes) {
    EXPECT_EQ(callTypeInference(ops(), "tarsel.where",
                                {arrayTypeRegister(ScalarType::bool_, {2}), arrayTypeRegister(ScalarType::float32, {2}),
                                 arrayTypeRegister(ScalarType::float16, {2})},
                                1, mode)
                  .refusal,
              "true_values and false_values must have matching shape and scalar type");
    Bytes c(6, std::byte{1}), a(24), b(24), o(24, std::byte{9});
    EXPECT_EQ(kernelRefusal("tarsel.where",
                            [&] {
                              callValue(ops(), "tarsel.where",
                                        {arrayOver(c, ScalarType::bool_, {2}), arrayOver(a, ScalarType::float32, {2}),
                                         arrayOver(b, ScalarType::float16, {2})},
                                        {arrayOver(o, ScalarType::float32, {2})}, mode);
                            }),
              "true_values type float32 does not match false_values type float16");
    // A condition shorter than the output writes nothing.
    EXPECT_EQ(kernelRefusal("tarsel.where",
                            [&] {
                              callValue(ops(), "tarsel.where",
                                        {arrayOver(c, ScalarType::bool_, {3}), arrayOver(a, ScalarType::float32, {6}),
                                         arrayOver(b, ScalarType::float32, {6})},
                                        {arrayOver(o, ScalarType::float32, {6})}, mode);
                            }),
              "Expected condition to hold at least 6 elements, but it holds 3.");
    EXPECT_EQ(kernelRefusal("tarsel.where",
                            [&] {
                              callValue(ops(), "tarsel.where",
                                        {arrayOver(c, ScalarType::bool_, {6}), arrayOver(a, ScalarType::float32, {6}),
                                         arrayOver(b, ScalarType::float32, {2})},
                                        {arrayOver(o, ScalarType::float32, {6})}, mode);
                            }),
              "Expected false_values to hold at least 6 elements, but it holds 2.");
    EXPECT_EQ(o, Bytes(24, std::byte{9}));
  }
}

TEST(WhereKernel, ResolutionBySymbolKind) {
  const KernelSymbolProgram p = programWithKernelSymbols({"_MEtarsel.where", "_MPtarsel.where", "_MRtarsel.where",
                                                          "_MVtarsel.where", "_MTtarsel.where", "_MPtarsel.not"});
  for (Mode mode : bothModes) {
    auto at = [&](std::size_t i) { return TarselRuntime::resolveBuiltinKernel(resolutionContext(p.program, p.symbols[i], mode)); };
    ASSERT_TRUE(at(0));
    EXPECT_EQ(at(0)->kind(), TarselRuntime::CallableKind::inferValue);
    EXPECT_FALSE(at(1));
    EXPECT_FALSE(at(2));
    EXPECT_EQ(at(3)->kind(), TarselRuntime::CallableKind::inferValue);
    EXPECT_EQ(at(4)->kind(), TarselRuntime::CallableKind::inferType);
    EXPECT_FALSE(at(5));
  }
}

TEST(WhereKernel, LargeSelectionsGiveTheSameBytesOnOneAndSixteenWorkers) {
  // 1M elements per width, so the dense pass is split between workers.
  const int64_t n = 1 << 20;
  for (ScalarType type : {ScalarType::bool_, ScalarType::float16, ScalarType::float32, ScalarType::int64,
                          ScalarType::cfloat64}) {
    SCOPED_TRACE(std::string(TarselNumerics::name(type)));
    const std::size_t width = std::size_t(TarselNumerics::byteCount(type));
    Bytes cond = randomBytes(std::size_t(n), 5);
    for (std::byte &c : cond) // a quarter false; true is any nonzero byte
      c &= std::byte{3};
    const Bytes yes = randomBytes(std::size_t(n) * width, 6), no = randomBytes(std::size_t(n) * width, 7);
    TarselRuntime::Executor one(1), many(16);
    Bytes results[2];
    int k = 0;
    for (TarselRuntime::Executor *pool : {&one, &many}) {
      TarselRuntime::ParallelExecutorScope scope(*pool);
      results[k] = Bytes(yes.size(), std::byte{9});
      Bytes cc = cond, cy = yes, cn = no;
      callValue(ops(), "tarsel.where",
                {arrayOver(cc, ScalarType::bool_, {n}), arrayOver(cy, type, {n}), arrayOver(cn, type, {n})},
                {arrayOver(results[k], type, {n})}, Mode::fast);
      ++k;
    }
    EXPECT_EQ(results[0], results[1]);
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
      const Bytes &source = std::to_integer<int>(cond[i]) ? yes : no;
      ASSERT_TRUE(std::equal(source.begin() + long(i * width), source.begin() + long((i + 1) * width),
                             results[0].begin() + long(i * width)))
          << i;
    }
  }
}

TEST(NotKernel, NegatesBytesInLogicalOrder) {
  for (Mode mode : bothModes) {
    Bytes b = bytesOf<uint8_t>({1, 0, 0, 1}), ob(4, std::byte{9});
    callValue(ops(), "tarsel.not", {arrayOver(b, ScalarType::bool_, {4})}, {arrayOver(ob, ScalarType::bool_, {4})}, mode);
    EXPECT_EQ(ob, bytesOf<uint8_t>({0, 1, 1, 0}));
    Bytes i = bytesOf<int8_t>({-3, 0, 7}), oi(3, std::byte{9});
    callValue(ops(), "tarsel.not", {arrayOver(i, ScalarType::int8, {3})}, {arrayOver(oi, ScalarType::int8, {3})}, mode);
    EXPECT_EQ(oi, bytesOf<int8_t>({0, 1, 0}));
    // Transposed input: [[0, 5, 0], [1, 0, 2]] stored by columns.
    Bytes t = bytesOf<uint8_t>({0, 1, 5, 0, 0, 2}), ot(6, std::byte{9});
    callValue(ops(), "tarsel.not", {arrayOver(t, ScalarType::uint8, {2, 3}, {1, 2})},
              {arrayOver(ot, ScalarType::uint8, {2, 3})}, mode);
    EXPECT_EQ(ot, bytesOf<uint8_t>({1, 0, 1, 0, 1, 0}));
    Bytes f(8), of(8, std::byte{9});
    EXPECT_EQ(kernelErrorDescription("tarsel.not",
                                     [&] {
                                       callValue(ops(), "tarsel.not", {arrayOver(f, ScalarType::float32, {2})},
                                                 {arrayOver(of, ScalarType::float32, {2})}, mode);
                                     }),
              "Kernel tarsel.not does not support scalar type float32.");
    EXPECT_EQ(of, Bytes(8, std::byte{9}));
    const TypeInferenceRun run =
        callTypeInference(ops(), "tarsel.not", {arrayTypeRegister(ScalarType::float32, {2, 3})}, 1, mode);
    EXPECT_EQ(run.refusal, "no error");
    EXPECT_EQ(run.outputs[0]->shape(), (std::vector<int64_t>{2, 3}));
  }
}

} // namespace
