// The comparison kernels against a reference written here: every supported
// scalar type, the three rules, broadcasting, NaN and signed zeros, strided
// and transposed inputs, refusals, and large arrays on one and on sixteen
// worker threads.

#include "tests/unit/TarselKernels/Compare/CompareTestSupport.h"

#include "TarselRuntime/Support/Executor.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace CompareTests;

const std::string rules[] = {"tarsel.equal", "tarsel.not_equal", "tarsel.greater"};

/// The reference rule on widened values.
template <class V> uint8_t expectedOf(const std::string &rule, V x, V y) {
  if (rule.ends_with("not_equal"))
    return x != y;
  if (rule.ends_with("equal"))
    return x == y;
  return x > y;
}

/// Storage type S of the elements and the widening to a type compared
/// exactly by the C++ operators.
template <class S, class Widen>
void checkBroadcastTable(ScalarType type, const std::vector<S> &a, const std::vector<S> &b, Widen widen) {
  // a has shape [n, 1], b shape [m]: output [n, m].
  const int64_t n = int64_t(a.size()), m = int64_t(b.size());
  for (const std::string &rule : rules)
    for (const std::string prefix : {"tarsel.", "tarsel.decomposable.broadcasting_"})
      for (Mode mode : bothModes) {
        const std::string op = prefix + rule.substr(7);
        SCOPED_TRACE(op + " " + std::string(TarselNumerics::name(type)));
        Bytes lhs(a.size() * sizeof(S)), rhs(b.size() * sizeof(S));
        std::memcpy(lhs.data(), a.data(), lhs.size());
        std::memcpy(rhs.data(), b.data(), rhs.size());
        Bytes out(std::size_t(n * m), std::byte{0x7f});
        const TypeInferenceRun inferred = callTypeInference(
            ops(), op, {arrayTypeRegister(type, {n, 1}), arrayTypeRegister(type, {m})}, 1, mode);
        ASSERT_EQ(inferred.refusal, "no error");
        ASSERT_TRUE(inferred.outputs[0]);
        EXPECT_EQ(inferred.outputs[0]->scalarType(), ScalarType::bool_);
        EXPECT_EQ(inferred.outputs[0]->shape(), (std::vector<int64_t>{n, m}));
        callValue(ops(), op, {arrayOver(lhs, type, {n, 1}), arrayOver(rhs, type, {m})},
                  {arrayOver(out, ScalarType::bool_, {n, m})}, mode);
        for (int64_t i = 0; i < n; ++i)
          for (int64_t j = 0; j < m; ++j)
            EXPECT_EQ(std::to_integer<int>(out[std::size_t(i * m + j)]),
                      expectedOf(rule, widen(a[std::size_t(i)]), widen(b[std::size_t(j)])))
                << i << ", " << j;
      }
}

auto same = [](auto x) { return x; };

TEST(ComparisonKernel, EveryTypeAndRuleAgainstTheReference) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  checkBroadcastTable<int8_t>(ScalarType::int8, {-128, -1, 0, 1, 127}, {-1, 1, 127, -128}, same);
  checkBroadcastTable<uint8_t>(ScalarType::uint8, {0, 1, 128, 255}, {1, 255, 0}, same);
  checkBroadcastTable<int16_t>(ScalarType::int16, {-32768, -1, 5, 32767}, {-1, 5, -32768}, same);
  checkBroadcastTable<uint16_t>(ScalarType::uint16, {0, 65535, 7}, {7, 65535}, same);
  checkBroadcastTable<int32_t>(ScalarType::int32, {INT32_MIN, -1, 0, INT32_MAX}, {-1, INT32_MAX, 3}, same);
  checkBroadcastTable<uint32_t>(ScalarType::uint32, {0, 0x80000000u, UINT32_MAX}, {0x80000000u, 1}, same);
  checkBroadcastTable<int64_t>(ScalarType::int64, {INT64_MIN, -1, INT64_MAX, INT64_MAX - 1}, {INT64_MAX, -1, 0},
                               same);
  checkBroadcastTable<uint64_t>(ScalarType::uint64, {0, UINT64_MAX, UINT64_MAX - 1}, {UINT64_MAX, 5}, same);
  checkBroadcastTable<uint8_t>(ScalarType::bool_, {0, 1}, {0, 1}, [](uint8_t x) { return x != 0; });
  checkBroadcastTable<float>(ScalarType::float32, {float(nan), 0.0f, -0.0f, float(inf), 3.4028235e38f, -1.5f},
                             {float(nan), -0.0f, 3.4028235e38f, float(-inf), -1.5f}, same);
  checkBroadcastTable<double>(ScalarType::float64, {nan, 0.0, -0.0, inf, 1e308, 2.5}, {nan, -0.0, 1e308, -inf, 2.5},
                              same);
  // float16 bits: NaN, +0, -0, +inf, 65504, -1.5, the smallest subnormal.
  const std::vector<uint16_t> halves{0x7e00, 0x0000, 0x8000, 0x7c00, 0x7bff, 0xbe00, 0x0001};
  checkBroadcastTable<uint16_t>(ScalarType::float16, halves, {0x7e01, 0x8000, 0x7bff, 0x0001, 0xbe00},
                                [](uint16_t bits) { return double(std::bit_cast<_Float16>(bits)); });
  // bfloat16 bits: the upper half of a binary32 word.
  const std::vector<uint16_t> brains{0x7fc0, 0x0000, 0x8000, 0x7f80, 0x7f7f, 0xbfc0, 0x0001};
  checkBroadcastTable<uint16_t>(ScalarType::bfloat16, brains, {0x7fc1, 0x8000, 0x7f7f, 0x0001, 0xbfc0},
                                [](uint16_t bits) { return std::bit_cast<float>(uint32_t(bits) << 16); });
}

TEST(ComparisonKernel, NamedCases) {
  for (Mode mode : bothModes) {
    Bytes a = bytesOf<float>({std::nanf(""), 0.0f}), b = bytesOf<float>({std::nanf(""), -0.0f});
    Bytes out(2, std::byte{9});
    callValue(ops(), "tarsel.equal", {arrayOver(a, ScalarType::float32, {2}), arrayOver(b, ScalarType::float32, {2})},
              {arrayOver(out, ScalarType::bool_, {2})}, mode);
    EXPECT_EQ(out, bytesOf<uint8_t>({0, 1}));
    Bytes x = bytesOf<uint8_t>({1, 1, 0, 0}), y = bytesOf<uint8_t>({0, 1, 0, 1});
    Bytes gt(4, std::byte{9});
    callValue(ops(), "tarsel.greater", {arrayOver(x, ScalarType::bool_, {4}), arrayOver(y, ScalarType::bool_, {4})},
              {arrayOver(gt, ScalarType::bool_, {4})}, mode);
    EXPECT_EQ(gt, bytesOf<uint8_t>({1, 0, 0, 0}));
  }
}

TEST(ComparisonKernel, Refusals) {
  for (Mode mode : bothModes)
    for (const char *op : {"tarsel.greater", "tarsel.decomposable.broadcasting_greater"}) {
      const TypeInferenceRun run = callTypeInference(
          ops(), op, {arrayTypeRegister(ScalarType::float32, {2, 3}), arrayTypeRegister(ScalarType::float32, {3, 2})},
          1, mode);
      // Errors name the plain op.
      EXPECT_EQ(kernelErrorDescription("tarsel.greater",
                                       [&] {
                                         std::vector<TarselRuntime::Register> bank{
                                             arrayTypeRegister(ScalarType::float32, {2, 3}),
                                             arrayTypeRegister(ScalarType::float32, {3, 2}),
                                             TarselRuntime::Operand(TarselRuntime::OperandType::scalar(ScalarType::int32))};
                                         const uint32_t symbol = ops().typeSymbol(op);
                                         invoke(resolved(ops().program, symbol, mode), ops().program, symbol, bank,
                                                {0, 1}, {2});
                                       }),
                "Kernel tarsel.greater invoked with invalid parameters. Cannot broadcast shapes [2, 3] and [3, 2]");
      EXPECT_FALSE(run.outputs[0]);
      if (std::string(op) == "tarsel.greater")
        EXPECT_EQ(callTypeInference(ops(), op,
                                  {arrayTypeRegister(ScalarType::int32, {2}), arrayTypeRegister(ScalarType::float32, {2})},
                                  1, mode)
                    .refusal,
                "Expected inputs to have the same type.");
    }
  for (Mode mode : bothModes) {
    // int128 passes type inference and is refused by the value phase.
    const TypeInferenceRun run = callTypeInference(
        ops(), "tarsel.equal", {arrayTypeRegister(ScalarType::int128, {2}), arrayTypeRegister(ScalarType::int128, {2})},
        1, mode);
    EXPECT_EQ(run.refusal, "no error");
    ASSERT_TRUE(run.outputs[0]);
    EXPECT_EQ(run.outputs[0]->scalarType(), ScalarType::bool_);
    Bytes wide(32), out(2, std::byte{9});
    EXPECT_EQ(kernelErrorDescription("tarsel.equal",
                                     [&] {
                                       callValue(ops(), "tarsel.equal",
                                                 {arrayOver(wide, ScalarType::int128, {2}),
                                                  arrayOver(wide, ScalarType::int128, {2})},
                                                 {arrayOver(out, ScalarType::bool_, {2})}, mode);
                                     }),
              "Kernel tarsel.equal does not support scalar type int128.");
    // An interleaved input.
    Bytes a(16), b(16);
    out.assign(4, std::byte{9});
    EXPECT_EQ(kernelRefusal("tarsel.greater",
                            [&] {
                              callValue(ops(), "tarsel.greater",
                                        {arrayOver(a, ScalarType::float32, {2, 2}, {}, 0, {1, 2}),
                                         arrayOver(b, ScalarType::float32, {2, 2})},
                                        {arrayOver(out, ScalarType::bool_, {2, 2})}, mode);
                            }),
              "Raw view must have trivial interleave to be converted to typed view");
    // A non-bool output and an input that does not stretch to the output.
    Bytes o4(16, std::byte{9});
    EXPECT_EQ(kernelRefusal("tarsel.greater",
                            [&] {
                              callValue(ops(), "tarsel.greater",
                                        {arrayOver(a, ScalarType::float32, {4}), arrayOver(b, ScalarType::float32, {4})},
                                        {arrayOver(o4, ScalarType::float32, {4})}, mode);
                            }),
              "Type Bool does not match scalar type Float");
    EXPECT_EQ(kernelRefusal("tarsel.greater",
                            [&] {
                              callValue(ops(), "tarsel.greater",
                                        {arrayOver(a, ScalarType::float32, {4}), arrayOver(b, ScalarType::float32, {4})},
                                        {arrayOver(o4, ScalarType::bool_, {3})}, mode);
                            }),
              "Cannot broadcast dim 0 to 3");
    EXPECT_EQ(o4, Bytes(16, std::byte{9}));
  }
}

/// Strided, transposed and broadcast views give the results of dense copies.
TEST(ComparisonKernel, LayoutsMatchDenseCopies) {
  const int64_t rows = 37, cols = 29;
  const Bytes block = randomBytes(std::size_t(rows * cols * 2 * 4), 7);
  // Small integers as float32, so equality occurs often.
  Bytes a(block.size()), b(block.size());
  for (std::size_t i = 0; i < block.size() / 4; ++i) {
    const float x = float(std::to_integer<int>(block[i]) % 5), y = float(std::to_integer<int>(block[i * 3 % block.size()]) % 5);
    std::memcpy(a.data() + 4 * i, &x, 4);
    std::memcpy(b.data() + 4 * i, &y, 4);
  }
  struct Layout {
    std::vector<int64_t> shape, strides;
  };
  const Layout layouts[] = {{{rows, cols}, {}},
                            {{rows, cols}, {1, rows}},         // transposed
                            {{rows, cols}, {2 * cols, 2}},     // strided
                            {{rows, cols}, {0, 1}},            // broadcast rows
                            {{rows, 1}, {}}};                  // stretched by the kernel
  for (const std::string &rule : rules)
    for (const Layout &la : layouts)
      for (const Layout &lb : layouts)
        for (Mode mode : bothModes) {
          Bytes out(std::size_t(rows * cols), std::byte{9});
          callValue(ops(), rule, {arrayOver(a, ScalarType::float32, la.shape, la.strides),
                                  arrayOver(b, ScalarType::float32, lb.shape, lb.strides)},
                    {arrayOver(out, ScalarType::bool_, {rows, cols})}, mode);
          const std::vector<int64_t> oa = rowMajorOffsets(la.shape, la.strides), ob = rowMajorOffsets(lb.shape, lb.strides);
          for (int64_t i = 0; i < rows; ++i)
            for (int64_t j = 0; j < cols; ++j) {
              const std::size_t ka = std::size_t(la.shape[1] == 1 ? i : i * cols + j);
              const std::size_t kb = std::size_t(lb.shape[1] == 1 ? i : i * cols + j);
              float x, y;
              std::memcpy(&x, a.data() + 4 * oa[ka], 4);
              std::memcpy(&y, b.data() + 4 * ob[kb], 4);
              ASSERT_EQ(std::to_integer<int>(out[std::size_t(i * cols + j)]), expectedOf(rule, x, y))
                  << rule << " " << i << ", " << j;
            }
        }
}

TEST(ComparisonKernel, LargeArraysGiveTheSameBytesOnOneAndSixteenWorkers) {
  TarselRuntime::Executor one(1), many(16);
  const int64_t n = 1 << 20;
  const Bytes a = randomBytes(std::size_t(n) * 2, 3), b = randomBytes(std::size_t(n) * 2, 4);
  Bytes results[2];
  int k = 0;
  for (TarselRuntime::Executor *pool : {&one, &many}) {
    TarselRuntime::ParallelExecutorScope scope(*pool);
    results[k] = Bytes(std::size_t(n), std::byte{9});
    Bytes ca = a, cb = b;
    callValue(ops(), "tarsel.greater", {arrayOver(ca, ScalarType::int16, {n}), arrayOver(cb, ScalarType::int16, {n})},
              {arrayOver(results[k], ScalarType::bool_, {n})}, Mode::fast);
    ++k;
  }
  EXPECT_EQ(results[0], results[1]);
  const std::vector<int16_t> x = valuesIn<int16_t>(a), y = valuesIn<int16_t>(b);
  for (int64_t i = 0; i < n; ++i)
    ASSERT_EQ(std::to_integer<int>(results[0][std::size_t(i)]), int(x[std::size_t(i)] > y[std::size_t(i)])) << i;
}

} // namespace
