// The row engine of the broadcast-driver family: which rows the walk hands
// to a row function (merged dense runs, rows placed by every operand's own
// strides, row-major order, one call only over a dense float8 output), the
// two row loops' operand order on the four wide and 16-bit floating types
// and on float8 minimum and maximum, and blocked rows against the element rule
// for every row length, in place and with an output overlapping an input.

#include "tests/unit/TarselKernels/BroadcastBinary/BroadcastBinaryFloatReference.h"
#include "tests/unit/TarselKernels/BroadcastBinary/BroadcastBinaryTestSupport.h"

#include "TarselRuntime/Kernel/BroadcastRows.h"
#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryBody.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace BroadcastBinaryTests;
using namespace BroadcastBinaryTests::FloatReference;
using namespace TarselRuntime;
using TarselRuntime::BroadcastBinary::BinaryOp;
using TarselRuntime::BroadcastBinary::CallFaults;

uint64_t bitsAtIndex(const Bytes &block, std::size_t size, int64_t i) {
  uint64_t value = 0;
  std::memcpy(&value, block.data() + i * int64_t(size), size);
  return value;
}

template <class T> NDArrayView<T> viewOf(const std::vector<T> &values, std::vector<int64_t> shape,
                                         std::vector<int64_t> strides) {
  return NDArrayRawView(std::as_bytes(std::span(values)), 0, ScalarElementType<T>::scalarType, shape, strides)
      .template view<T>();
}
template <class T> NDArrayMutableView<T> mutableViewOf(std::vector<T> &values, std::vector<int64_t> shape,
                                                       std::vector<int64_t> strides) {
  return NDArrayMutableRawView(std::as_writable_bytes(std::span(values)), 0, ScalarElementType<T>::scalarType,
                               shape, strides)
      .template view<T>();
}

TEST(BroadcastBinaryRows, TheWalkPlacesRowsByEveryOperandsStrides) {
  struct Call {
    int64_t out, first, second, n;
    bool operator==(const Call &) const = default;
  };
  struct Case {
    const char *what;
    std::vector<int64_t> shape, outStrides, firstStrides, secondStrides;
    std::vector<Call> calls;
  };
  const std::vector<Case> cases = {
      {"a dense output and one value: one pass", {4, 8}, {8, 1}, {8, 1}, {0, 0}, {{0, 0, 0, 32}}},
      {"a repeated column", {4, 8}, {8, 1}, {8, 1}, {1, 0}, {{0, 0, 0, 8}, {8, 8, 1, 8}, {16, 16, 2, 8}, {24, 24, 3, 8}}},
      {"a sliced input: five rows of 8",
       {5, 8},
       {8, 1},
       {16, 1},
       {0, 0},
       {{0, 0, 0, 8}, {8, 16, 0, 8}, {16, 32, 0, 8}, {24, 48, 0, 8}, {32, 64, 0, 8}}},
      {"rank 3 in row-major order",
       {2, 3, 8},
       {24, 8, 1},
       {24, 8, 1},
       {3, 1, 0},
       {{0, 0, 0, 8}, {8, 8, 1, 8}, {16, 16, 2, 8}, {24, 24, 3, 8}, {32, 32, 4, 8}, {40, 40, 5, 8}}},
      {"output rows 16 apart", {3, 8}, {16, 1}, {8, 1}, {8, 1}, {{0, 0, 0, 8}, {16, 8, 8, 8}, {32, 16, 16, 8}}},
      {"an empty outer extent", {0, 8}, {8, 1}, {8, 1}, {0, 1}, {}},
  };
  Executor executor(1);
  ParallelExecutorScope scope(executor);
  const std::vector<float> storage(128);
  std::vector<float> outStorage(128);
  for (const Case &c : cases) {
    std::vector<Call> calls;
    const NDArrayMutableView<float> out = mutableViewOf(outStorage, c.shape, c.outStrides);
    const NDArrayView<float> first = viewOf(storage, c.shape, c.firstStrides);
    const NDArrayView<float> second = viewOf(storage, c.shape, c.secondStrides);
    forEachBroadcastRow("tarsel.add", out, first, second,
                        [&](float *o, const float *x, const float *y, int64_t n, const std::array<int64_t, 3> &) {
                          calls.push_back({o - outStorage.data(), x - storage.data(), y - storage.data(), n});
                        });
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

/// One row through binaryBroadcastRowLoop: the row against the repeated
/// value, the repeated value first when `swapped`.
template <BinaryOp Op, class Codec, class T>
std::vector<double> broadcastRow(const std::vector<double> &row, double repeated, bool swapped) {
  const auto encode = [](double v) { return std::bit_cast<T>(Codec::narrow(typename Codec::Compute(v))); };
  std::vector<T> contiguous, value{encode(repeated)}, out(row.size());
  for (double v : row)
    contiguous.push_back(encode(v));
  const int64_t n = int64_t(row.size());
  CallFaults faults;
  BroadcastBinary::binaryBroadcastRowLoop<Op, T>("row", viewOf(contiguous, {n}, {1}), viewOf(value, {n}, {0}),
                                                 mutableViewOf(out, {n}, {1}), swapped, faults);
  std::vector<double> values;
  for (T v : out)
    values.push_back(double(Codec::widen(std::bit_cast<typename Codec::Bits>(v))));
  return values;
}

template <class Codec, class T> void checkOperandOrder(const char *type) {
  SCOPED_TRACE(type);
  using Row = std::vector<double> (*)(const std::vector<double> &, double, bool);
  struct Case {
    Row op;
    std::vector<double> row;
    double repeated;
    bool swapped;
    std::vector<double> expected;
  };
  const std::vector<double> oneToNine = {1, 2, 3, 4, 5, 6, 7, 8, 9}, zeroToEight = {0, 1, 2, 3, 4, 5, 6, 7, 8},
                            twoToNine = {2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<Case> cases = {
      {&broadcastRow<BinaryOp::add, Codec, T>, oneToNine, 10, true, {11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {&broadcastRow<BinaryOp::add, Codec, T>, oneToNine, 10, false, {11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {&broadcastRow<BinaryOp::sub, Codec, T>, oneToNine, 10, true, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
      {&broadcastRow<BinaryOp::sub, Codec, T>, oneToNine, 10, false, {-9, -8, -7, -6, -5, -4, -3, -2, -1}},
      {&broadcastRow<BinaryOp::divide, Codec, T>, {1, 4, 8}, 2, false, {0.5, 2, 4}},
      {&broadcastRow<BinaryOp::divide, Codec, T>, {1, 4, 8}, 2, true, {2, 0.5, 0.25}},
      {&broadcastRow<BinaryOp::pow, Codec, T>, zeroToEight, 2, true, {1, 2, 4, 8, 16, 32, 64, 128, 256}},
      {&broadcastRow<BinaryOp::pow, Codec, T>, zeroToEight, 2, false, {0, 1, 4, 9, 16, 25, 36, 49, 64}},
      {&broadcastRow<BinaryOp::modulo, Codec, T>, twoToNine, 7, true, {1, 1, 3, 2, 1, 0, 7, 7}},
      {&broadcastRow<BinaryOp::modulo, Codec, T>, twoToNine, 7, false, {2, 3, 4, 5, 6, 0, 1, 2}},
      {&broadcastRow<BinaryOp::floorDivide, Codec, T>, twoToNine, 7, true, {3, 2, 1, 1, 1, 1, 0, 0}},
      {&broadcastRow<BinaryOp::floorDivide, Codec, T>, {-9, -7, -5, -3, 3, 5, 7, 9}, 2, false,
       {-5, -4, -3, -2, 1, 2, 3, 4}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.op(c.row, c.repeated, c.swapped), c.expected) << (c.swapped ? "swapped" : "not swapped");
}

TEST(BroadcastBinaryRows, TheRepeatedValueIsTheLeftOperandWhenSwapped) {
  checkOperandOrder<Float64Codec, double>("float64");
  checkOperandOrder<Float32Codec, float>("float32");
  checkOperandOrder<BFloat16Codec, TarselNumerics::BFloat16>("bfloat16");
  checkOperandOrder<Float16Codec, _Float16>("float16");
}

/// The float8 row loops of minimum and maximum copy a byte: of equal values
/// (−0 and +0) the left operand wins, which is the repeated one exactly
/// when `operandsSwapped`.
template <class T> void checkSignedZeroOrder() {
  const T negativeZero = std::bit_cast<T>(uint8_t{0x80}), positiveZero = std::bit_cast<T>(uint8_t{0x00});
  const std::vector<T> row(9, positiveZero), value{negativeZero};
  for (const bool swapped : {true, false}) {
    const uint8_t expected = swapped ? 0x80 : 0x00;
    for (int op = 0; op < 2; ++op) {
      std::vector<T> out(9, std::bit_cast<T>(uint8_t{0xA5}));
      CallFaults faults;
      const auto loop = op == 0 ? &BroadcastBinary::binaryBroadcastRowLoop<BinaryOp::minimum, T>
                                : &BroadcastBinary::binaryBroadcastRowLoop<BinaryOp::maximum, T>;
      loop("row", viewOf(row, {9}, {1}), viewOf(value, {9}, {0}), mutableViewOf(out, {9}, {1}), swapped, faults);
      for (T v : out)
        EXPECT_EQ(int(std::bit_cast<uint8_t>(v)), int(expected))
            << (op == 0 ? "minimum" : "maximum") << (swapped ? ", swapped" : ", not swapped");
    }
  }
}

TEST(BroadcastBinaryRows, Float8MinimumAndMaximumGiveTheLeftOfTwoZeros) {
  checkSignedZeroOrder<BroadcastBinary::Float8E4M3FN>();
  checkSignedZeroOrder<BroadcastBinary::Float8E5M2>();
}

/// A float8 output takes one row call over all its elements only when it is
/// dense; a padded one takes a call per row.
TEST(BroadcastBinaryRows, Float8RowsAreOneCallOnlyOverADenseOutput) {
  using T = BroadcastBinary::Float8E5M2;
  struct Case {
    const char *what;
    std::vector<int64_t> outStrides, firstStrides;
    std::vector<int64_t> counts;
  };
  const std::vector<Case> cases = {
      {"dense output, dense input", {8, 1}, {8, 1}, {40}},
      {"padded output", {16, 1}, {8, 1}, {8, 8, 8, 8, 8}},
      {"dense output, padded input", {8, 1}, {16, 1}, {8, 8, 8, 8, 8}},
  };
  Executor executor(1);
  ParallelExecutorScope scope(executor);
  const std::vector<T> storage(80), repeated(1);
  std::vector<T> outStorage(80);
  for (const Case &c : cases) {
    std::vector<int64_t> counts;
    forEachBroadcastRow("tarsel.mul", mutableViewOf(outStorage, {5, 8}, c.outStrides), viewOf(repeated, {5, 8}, {0, 0}),
                        viewOf(storage, {5, 8}, c.firstStrides),
                        [&](T *, const T *, const T *, int64_t n, const std::array<int64_t, 3> &) {
                          counts.push_back(n);
                        });
    EXPECT_EQ(counts, c.counts) << c.what;
  }
}

/// Rows of every length from 8 to 47 (blocks and tails) through the
/// kernel, against the reference element by element: separate output, in
/// place, and an output one element past the first input in the same
/// block, which must read each element after the previous result was
/// written there (ascending order).
template <class Codec> void checkRowLengths(ScalarType type) {
  using Bits = typename Codec::Bits;
  constexpr std::size_t size = sizeof(Bits);
  for (const char *op : allOps)
    for (int64_t n = 8; n <= 47; ++n) {
      SCOPED_TRACE(std::string(TarselNumerics::name(type)) + " " + op + " of " + std::to_string(n));
      Bytes a = randomBytes(std::size_t(n + 1) * size, uint32_t(n)), b = randomBytes(std::size_t(n) * size, 99);
      const auto at = [&](const Bytes &block, int64_t i) { return Bits(bitsAtIndex(block, size, i)); };
      Bytes separate(std::size_t(n) * size), expected(std::size_t(n) * size);
      for (int64_t i = 0; i < n; ++i) {
        const Bits v = reference<Codec>(op, at(a, i), at(b, i));
        std::memcpy(expected.data() + i * size, &v, size);
      }
      run(op, {arrayOver(a, type, {n}), arrayOver(b, type, {n})}, arrayOver(separate, type, {n}));
      EXPECT_EQ(separate, expected) << "separate output";

      Bytes inPlace = a;
      const SharedNDArray self = arrayOver(inPlace, type, {n});
      run(op, {self, arrayOver(b, type, {n})}, self);
      EXPECT_EQ(Bytes(inPlace.begin(), inPlace.begin() + n * int64_t(size)), expected) << "in place";

      Bytes shifted = a, cascade = a;
      for (int64_t i = 0; i < n; ++i) {
        const Bits v = reference<Codec>(op, at(cascade, i), at(b, i));
        std::memcpy(cascade.data() + (i + 1) * size, &v, size);
      }
      run(op, {arrayOver(shifted, type, {n}), arrayOver(b, type, {n})},
          arrayOver(shifted, type, {n}, {}, int64_t(size)));
      EXPECT_EQ(shifted, cascade) << "output one past the input";
    }
}

TEST(BroadcastBinaryRows, EveryRowLengthGivesTheElementRule) {
  checkRowLengths<Float32Codec>(ScalarType::float32);
  checkRowLengths<Float64Codec>(ScalarType::float64);
  checkRowLengths<BFloat16Codec>(ScalarType::bfloat16);
  checkRowLengths<Float16Codec>(ScalarType::float16);
}

} // namespace
