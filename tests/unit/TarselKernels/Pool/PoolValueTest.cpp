// Values of the pooling ops: windows against a reference, the NaN and zero
// rules of max pooling, the arithmetic of sum pooling, and the refusals.

#include "tests/unit/TarselKernels/Pool/PoolTestSupport.h"

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/Float8.h"
#include "TarselRuntime/Kernels/Pool/PoolingKernel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using namespace PoolTests;

/// Pools a dense rank-5 int32 array [N, C, D, H, W] by scanning each window
/// coordinate by coordinate (max or wrapping sum).
std::vector<int32_t> poolReference(bool max, const std::vector<int32_t> &data, const std::vector<int64_t> &in,
                                   const std::vector<int64_t> &out, const std::vector<int64_t> &k,
                                   const std::vector<int64_t> &s, const std::vector<int64_t> &d) {
  std::vector<int32_t> result;
  for (int64_t n = 0; n < out[0]; ++n)
    for (int64_t c = 0; c < out[1]; ++c)
      for (int64_t o0 = 0; o0 < out[2]; ++o0)
        for (int64_t o1 = 0; o1 < out[3]; ++o1)
          for (int64_t o2 = 0; o2 < out[4]; ++o2) {
            int32_t acc = max ? std::numeric_limits<int32_t>::min() : 0;
            for (int64_t i0 = 0; i0 < k[0]; ++i0)
              for (int64_t i1 = 0; i1 < k[1]; ++i1)
                for (int64_t i2 = 0; i2 < k[2]; ++i2) {
                  const int64_t x0 = o0 * s[0] + i0 * d[0], x1 = o1 * s[1] + i1 * d[1], x2 = o2 * s[2] + i2 * d[2];
                  if (x0 >= in[2] || x1 >= in[3] || x2 >= in[4])
                    continue;
                  const int32_t v = data[std::size_t((((n * in[1] + c) * in[2] + x0) * in[3] + x1) * in[4] + x2)];
                  acc = max ? std::max(acc, v) : int32_t(uint32_t(acc) + uint32_t(v));
                }
            result.push_back(acc);
          }
  return result;
}

TEST(PoolValueTest, ThreeDimensionalWindowsOverAStridedInputMatchTheReference) {
  // [2, 3, 9, 10, 11] int32 read through a view whose W axis is outermost
  // in storage; windows with dilation and ceil-mode extents that run past
  // the end of every axis.
  const std::vector<int64_t> in{2, 3, 9, 10, 11}, out{2, 3, 4, 4, 4};
  const std::vector<int64_t> k{3, 2, 2}, s{2, 3, 3}, d{2, 1, 4};
  const int64_t count = elementCount(in);
  std::vector<int32_t> stored = valuesIn<int32_t>(randomBytes(std::size_t(count) * 4, 21));
  for (int32_t &v : stored)
    v = v >> 4; // sums stay meaningful
  // View strides: W is the slowest axis of storage.
  const std::vector<int64_t> strides{9 * 10 * 3, 9 * 10, 10, 1, 2 * 3 * 9 * 10};
  std::vector<int32_t> dense(stored.size());
  const std::vector<int64_t> offsets = rowMajorOffsets(in, strides);
  for (std::size_t i = 0; i < dense.size(); ++i)
    dense[i] = stored[std::size_t(offsets[i])];
  std::vector<std::byte> block(stored.size() * 4);
  std::memcpy(block.data(), stored.data(), block.size());
  const SharedNDArray input = arrayOver(block, ScalarType::int32, in, strides);
  for (const char *op : {"tarsel.max_pool_3d", "tarsel.sum_pool_3d"}) {
    const std::vector<int32_t> expected = poolReference(isMax(op), dense, in, out, k, s, d);
    EXPECT_EQ(valuesIn<int32_t>(runPool(op, input, out, {3, 2, 2}, {2, 3, 3}, {2, 1, 4})), expected) << op;
  }
}

TEST(PoolValueTest, TwoDimensionalResultsDoNotDependOnTheWorkerCount) {
  // [4, 8, 60, 70] int32, large enough to split across workers.
  const std::vector<int64_t> in{4, 8, 60, 70}, out{4, 8, 30, 24};
  std::vector<int32_t> dense = valuesIn<int32_t>(randomBytes(std::size_t(elementCount(in)) * 4, 5));
  std::vector<std::byte> block(dense.size() * 4);
  std::memcpy(block.data(), dense.data(), block.size());
  const SharedNDArray input = arrayOver(block, ScalarType::int32, in);
  const std::vector<int64_t> in5{4, 8, 1, 60, 70}, out5{4, 8, 1, 30, 24};
  for (const char *op : {"tarsel.max_pool_2d", "tarsel.sum_pool_2d"}) {
    const std::vector<int32_t> expected = poolReference(isMax(op), dense, in5, out5, {1, 2, 3}, {1, 2, 3}, {1, 1, 1});
    forEachWorkerCount([&](std::size_t workers) {
      EXPECT_EQ(valuesIn<int32_t>(runPool(op, input, out, {2, 3}, {2, 3}, {1, 1})), expected) << op << " " << workers;
    });
  }
}

/// One window of taps along W, pooled by `op`.
template <class T> std::vector<std::byte> poolRow(std::string_view op, ScalarType type, std::vector<T> taps) {
  std::vector<std::byte> bytes(taps.size() * sizeof(T));
  std::memcpy(bytes.data(), taps.data(), bytes.size());
  const int64_t n = std::ssize(taps);
  PoolOperands operands;
  if (op.ends_with("3d"))
    return runPool(op, operands.array(type, bytes, {1, 1, 1, 1, n}), {1, 1, 1, 1, 1}, {1, 1, uint32_t(n)}, {1, 1, 1},
                   {1, 1, 1});
  return runPool(op, operands.array(type, bytes, {1, 1, 1, n}), {1, 1, 1, 1}, {1, uint32_t(n)}, {1, 1}, {1, 1});
}

uint32_t bitsOf(const std::vector<std::byte> &bytes) { return valuesIn<uint32_t>(bytes).at(0); }

TEST(PoolValueTest, MaxPoolingKeepsTheFirstNaNAndTheLastOfEqualValues) {
  const float nanA = std::bit_cast<float>(0x7FC00123u), nanB = std::bit_cast<float>(0xFFC00456u);
  EXPECT_EQ(bitsOf(poolRow<float>("tarsel.max_pool_2d", ScalarType::float32, {1.0f, nanA, 3.0f})), 0x7FC00123u);
  EXPECT_EQ(bitsOf(poolRow<float>("tarsel.max_pool_2d", ScalarType::float32, {nanB, nanA})), 0xFFC00456u);
  EXPECT_EQ(bitsOf(poolRow<float>("tarsel.max_pool_2d", ScalarType::float32, {0.0f, -0.0f})), 0x80000000u);
  EXPECT_EQ(bitsOf(poolRow<float>("tarsel.max_pool_2d", ScalarType::float32, {-0.0f, 0.0f})), 0u);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(bitsOf(poolRow<float>("tarsel.max_pool_3d", ScalarType::float32, {-inf, -inf})),
            std::bit_cast<uint32_t>(-inf));
  // bfloat16 keeps the NaN's bits, and equal values compare in double.
  const std::vector<std::byte> brain = poolRow<uint16_t>("tarsel.max_pool_2d", ScalarType::bfloat16, {0x3F80, 0xFFC1, 0x4000});
  EXPECT_EQ(valuesIn<uint16_t>(brain)[0], 0xFFC1);
  EXPECT_EQ(valuesIn<int8_t>(poolRow<int8_t>("tarsel.max_pool_2d", ScalarType::int8, {-128, -128}))[0], -128);
  EXPECT_EQ(valuesIn<uint64_t>(poolRow<uint64_t>("tarsel.max_pool_2d", ScalarType::uint64, {1, ~0ull, 2}))[0], ~0ull);
}

TEST(PoolValueTest, NaNsDecideOnlyTheirOwnWindowsInARow) {
  const float a = std::bit_cast<float>(0x7FC0AAAAu), b = std::bit_cast<float>(0xFFC0BBBBu);
  // [4, 6] with a NaN in window (0, 1) and another in window (1, 0).
  PoolOperands operands;
  const SharedNDArray input = operands.array(ScalarType::float32,
                                             bytesOf<float>({1, 2, 3, 4, 5, 6,     //
                                                             7, 8, 9, a, 11, 12,   //
                                                             b, 14, 15, 16, 17, 18, //
                                                             19, 20, 21, 22, 23, -24}),
                                             {1, 1, 4, 6});
  const std::vector<uint32_t> out =
      valuesIn<uint32_t>(runPool("tarsel.max_pool_2d", input, {1, 1, 2, 3}, {2, 2}, {2, 2}, {1, 1}));
  const std::vector<uint32_t> expected{std::bit_cast<uint32_t>(8.0f),  0x7FC0AAAAu, std::bit_cast<uint32_t>(12.0f),
                                       0xFFC0BBBBu, std::bit_cast<uint32_t>(22.0f), std::bit_cast<uint32_t>(23.0f)};
  EXPECT_EQ(out, expected);
}

TEST(PoolValueTest, EmptyMaxWindowsGiveTheInitialValue) {
  // Input extent 5, kernel 1, stride 3 and the ceil-mode output extent 3:
  // the third window starts at 6, past the input.
  PoolOperands operands;
  const SharedNDArray floats = operands.array(ScalarType::float32, bytesOf<float>({1, 2, 3, 4, 5}), {1, 1, 1, 5});
  EXPECT_EQ(valuesIn<float>(runPool("tarsel.max_pool_2d", floats, {1, 1, 1, 3}, {1, 1}, {1, 3}, {1, 1})),
            (std::vector<float>{1, 4, -std::numeric_limits<float>::infinity()}));
  const SharedNDArray shorts = operands.array(ScalarType::int16, bytesOf<int16_t>({1, 2, 3, 4, 5}), {1, 1, 1, 1, 5});
  EXPECT_EQ(valuesIn<int16_t>(runPool("tarsel.max_pool_3d", shorts, {1, 1, 1, 1, 3}, {1, 1, 1}, {1, 1, 3}, {1, 1, 1})),
            (std::vector<int16_t>{1, 4, -32768}));
  // Kernel 2, stride 2 and extent 3: the last window holds position 4 only.
  EXPECT_EQ(valuesIn<float>(runPool("tarsel.max_pool_2d", floats, {1, 1, 1, 3}, {1, 2}, {1, 2}, {1, 1})),
            (std::vector<float>{2, 4, 5}));
}

TEST(PoolValueTest, AnInputWithoutElementsGivesEmptyWindows) {
  // Width 0 with stride 2: the sum ops give one output column (q = -1 and
  // -1 / 2 + 1 = 1), whose windows are empty.
  std::vector<std::byte> none;
  const SharedNDArray empty = arrayOver(none, ScalarType::float32, {1, 1, 2, 0});
  EXPECT_EQ(valuesIn<float>(runPool("tarsel.sum_pool_2d", empty, {1, 1, 2, 1}, {1, 1}, {1, 2}, {1, 1})),
            (std::vector<float>{0.0f, 0.0f}));
  const SharedNDArray empty3D = arrayOver(none, ScalarType::float32, {1, 1, 1, 2, 0});
  EXPECT_EQ(valuesIn<float>(runPool("tarsel.max_pool_3d", empty3D, {1, 1, 1, 2, 1}, {1, 1, 1}, {1, 1, 2}, {1, 1, 1})),
            (std::vector<float>(2, -std::numeric_limits<float>::infinity())));
}

TEST(PoolValueTest, SumPoolingArithmeticPerElementType) {
  using TarselNumerics::BFloat16;
  const auto bf = [](float x) { return BFloat16(x).bitPattern(); };
  const auto half = [](float x) { return std::bit_cast<uint16_t>(_Float16(x)); };
  EXPECT_EQ(valuesIn<int8_t>(poolRow<int8_t>("tarsel.sum_pool_2d", ScalarType::int8, {100, 100}))[0], -56);
  EXPECT_EQ(valuesIn<uint8_t>(poolRow<uint8_t>("tarsel.sum_pool_3d", ScalarType::uint8, {200, 100}))[0], 44);
  EXPECT_LT(valuesIn<int32_t>(poolRow<int32_t>("tarsel.sum_pool_2d", ScalarType::int32, {2147483647, 1}))[0], 0);
  EXPECT_EQ(valuesIn<float>(poolRow<float>("tarsel.sum_pool_2d", ScalarType::float32, {1e8f, 1.0f, -1e8f}))[0], 1.0f);
  EXPECT_EQ(bitsOf(poolRow<float>("tarsel.sum_pool_2d", ScalarType::float32, {-0.0f, -0.0f})), 0u);
  EXPECT_EQ(valuesIn<uint16_t>(poolRow<uint16_t>("tarsel.sum_pool_2d", ScalarType::float16,
                                                 {half(2048), half(1), half(1)}))[0],
            half(2050));
  EXPECT_EQ(valuesIn<uint16_t>(poolRow<uint16_t>("tarsel.sum_pool_2d", ScalarType::float16, {half(60000), half(60000)}))[0],
            0x7C00);
  EXPECT_EQ(valuesIn<uint16_t>(poolRow<uint16_t>("tarsel.sum_pool_2d", ScalarType::bfloat16, {bf(1.0f), bf(0.00390625f)}))[0],
            bf(1.0f));
  EXPECT_EQ(valuesIn<uint16_t>(poolRow<uint16_t>("tarsel.sum_pool_3d", ScalarType::bfloat16, {bf(1.0f), bf(0.01171875f)}))[0],
            bf(1.015625f));
  const uint8_t e4m3Max = TarselNumerics::Float8E4M3FN(448.0f).bitPattern();
  const uint8_t e5m2Max = TarselNumerics::Float8E5M2(57344.0f).bitPattern();
  EXPECT_EQ(valuesIn<uint8_t>(poolRow<uint8_t>("tarsel.sum_pool_2d", ScalarType::float8e4m3fn, {e4m3Max, e4m3Max}))[0], 0x7F);
  EXPECT_EQ(valuesIn<uint8_t>(poolRow<uint8_t>("tarsel.sum_pool_3d", ScalarType::float8e5m2, {e5m2Max, e5m2Max}))[0], 0x7C);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(std::isnan(valuesIn<float>(poolRow<float>("tarsel.sum_pool_2d", ScalarType::float32, {inf, -inf}))[0]));
}

TEST(PoolValueTest, SumPoolingSkipsTapsPastTheEndAndSumsComplexPartsApart) {
  PoolOperands operands;
  const SharedNDArray pair = operands.array(ScalarType::float64, bytesOf<double>({1.5, 2.25}), {1, 1, 1, 2});
  EXPECT_EQ(valuesIn<double>(runPool("tarsel.sum_pool_2d", pair, {1, 1, 1, 1}, {1, 3}, {1, 2}, {1, 1})),
            std::vector<double>{3.75});
  // A kernel size of 0 gives empty windows that sum to +0.
  EXPECT_EQ(valuesIn<double>(runPool("tarsel.sum_pool_2d", pair, {1, 1, 1, 2}, {1, 0}, {1, 1}, {1, 1})),
            (std::vector<double>{0.0, 0.0}));
  // cfloat32 elements (1, -2) and (0.5, 4).
  const SharedNDArray complex = operands.array(ScalarType::cfloat32, bytesOf<float>({1, -2, 0.5f, 4}), {1, 1, 1, 2});
  EXPECT_EQ(valuesIn<float>(runPool("tarsel.sum_pool_2d", complex, {1, 1, 1, 1}, {1, 2}, {1, 1}, {1, 1})),
            (std::vector<float>{1.5f, 2.0f}));
}

TEST(PoolValueTest, RefusesBeforeWriting) {
  const struct {
    const char *op;
    ScalarType type;
    std::vector<uint32_t> dilation;
    std::string expected;
  } cases[] = {
      {"tarsel.max_pool_2d", ScalarType::bool_, {1, 1}, "Kernel tarsel.max_pool_2d does not support scalar type bool."},
      {"tarsel.max_pool_3d", ScalarType::float8e5m2, {1, 1, 1},
       "Kernel tarsel.max_pool_3d does not support scalar type float8e5m2."},
      {"tarsel.max_pool_2d", ScalarType::cfloat32, {1, 1},
       "Kernel tarsel.max_pool_2d does not support scalar type cfloat32."},
      {"tarsel.sum_pool_3d", ScalarType::cfloat16, {1, 1, 1},
       "Kernel tarsel.sum_pool_3d does not support scalar type cfloat16."},
      {"tarsel.sum_pool_2d", ScalarType::int4, {1, 1}, "Kernel tarsel.sum_pool_2d does not support scalar type int4."},
      {"tarsel.sum_pool_2d", ScalarType::float32, {1, 0},
       "Kernel tarsel.sum_pool_2d invoked with invalid parameters. Dilation values must be positive"},
      {"tarsel.max_pool_3d", ScalarType::float32, {0, 1, 1},
       "Kernel tarsel.max_pool_3d invoked with invalid parameters. Dilation values must be positive"},
  };
  for (const auto &c : cases) {
    const std::size_t axes = c.dilation.size();
    std::vector<int64_t> shape(axes + 2, 2);
    PoolOperands operands;
    const SharedNDArray input = operands.array(c.type, std::vector<std::byte>(256), shape);
    std::vector<std::byte> out(256, std::byte{0xEE});
    std::vector<Register> bank =
        operands.inputs(c.op, arrayRegister(input), std::vector<uint32_t>(axes, 1), std::vector<uint32_t>(axes, 1), c.dilation);
    const std::size_t inputCount = bank.size();
    bank.push_back(arrayRegister(arrayOver(out, c.type, shape)));
    EXPECT_EQ(kernelErrorDescription(c.op, [&] {
                callKernel(poolOps().program, poolOps().valueSymbol(c.op), bank, inputCount);
              }),
              c.expected)
        << c.op;
    EXPECT_EQ(out, std::vector<std::byte>(256, std::byte{0xEE})) << c.op;
  }
}

TEST(PoolValueTest, ResolverBindsEachNameToItsOwnOp) {
  const KernelSymbolProgram p = programWithKernelSymbols(
      {"_MVtarsel.sum_pool_3d", "_MTtarsel.max_pool_2d", "tarsel.pad", "tarsel.max_pool_2", "tarsel.avg_pool_2d"});
  const auto resolve = [&](std::size_t i) {
    return TarselRuntime::resolveBuiltinKernel(resolutionContext(p.program, p.symbols[i], Mode::reference));
  };
  ASSERT_TRUE(resolve(0));
  EXPECT_EQ(resolve(0)->kind(), TarselRuntime::CallableKind::inferValue);
  EXPECT_EQ(resolve(1)->kind(), TarselRuntime::CallableKind::inferType);
  for (std::size_t i : {3, 4})
    EXPECT_FALSE(resolve(i)) << i;
  EXPECT_FALSE(TarselRuntime::Pool::resolvePoolingKernel(resolutionContext(p.program, p.symbols[2], Mode::reference)));
}

} // namespace
