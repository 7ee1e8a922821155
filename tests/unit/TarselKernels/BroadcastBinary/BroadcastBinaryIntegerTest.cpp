// The integer ops of the broadcast-driver binary family against a reference
// computed here in 128-bit arithmetic: every op and integer type on every
// layout the frame tells apart (one flat run, contiguous rows, rows with a
// repeated value on either side, the general walk, rank 0, empty arrays,
// padded, transposed and unaligned arrays, in place), with one and with
// several workers; named values; and an output that overlaps its input.

#include "tests/unit/TarselKernels/BroadcastBinary/BroadcastBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace BroadcastBinaryTests;

/// The reference rule: wrapping arithmetic as the exact result reduced
/// modulo 2^N (unsigned 128-bit arithmetic, then a modular conversion).
template <class T> T reference(const std::string &op, T x, T y) {
  using Wide = unsigned __int128;
  if (op == "add")
    return static_cast<T>(static_cast<Wide>(x) + static_cast<Wide>(y));
  if (op == "sub")
    return static_cast<T>(static_cast<Wide>(x) - static_cast<Wide>(y));
  if (op == "mul")
    return static_cast<T>(static_cast<Wide>(x) * static_cast<Wide>(y));
  if (op == "minimum")
    return static_cast<__int128>(y) < static_cast<__int128>(x) ? y : x;
  if (op == "maximum")
    return static_cast<__int128>(x) < static_cast<__int128>(y) ? y : x;
  ADD_FAILURE() << "no reference for " << op;
  return T{};
}

const std::vector<std::string> integerOps = {"add", "sub", "mul", "minimum", "maximum"};

template <class T> void checkLayouts(ScalarType type) {
  for (const std::string &op : integerOps)
    checkEveryLayout<T>("tarsel." + op, type, [&](T x, T y) { return reference(op, x, y); });
}

TEST(BroadcastBinaryIntegers, EveryOpTypeAndLayoutMatchesTheReference) {
  forEachIntegerType([]<class T>(ScalarType type) { checkLayouts<T>(type); });
}

/// op(x, y) of one pair through a one-element call.
template <class T> T single(const std::string &op, ScalarType type, T x, T y) {
  Bytes a = bytesOf<T>({x}), b = bytesOf<T>({y}), out(sizeof(T));
  run(op, {arrayOver(a, type, {1}), arrayOver(b, type, {1})}, arrayOver(out, type, {1}));
  return valuesIn<T>(out)[0];
}

TEST(BroadcastBinaryIntegers, NamedValues) {
  EXPECT_EQ(single<uint8_t>("tarsel.add", ScalarType::uint8, 200, 100), 44);
  EXPECT_EQ(single<int8_t>("tarsel.add", ScalarType::int8, -56, 100), 44);
  EXPECT_EQ(single<int8_t>("tarsel.add", ScalarType::int8, 127, 1), -128);
  EXPECT_EQ(single<uint8_t>("tarsel.sub", ScalarType::uint8, 0, 1), 255);
  EXPECT_EQ(single<int16_t>("tarsel.mul", ScalarType::int16, 300, 300), 24464);
  EXPECT_EQ(single<uint16_t>("tarsel.mul", ScalarType::uint16, 65535, 65535), 1);
  EXPECT_EQ(single<int32_t>("tarsel.mul", ScalarType::int32, std::numeric_limits<int32_t>::min(), -1),
            std::numeric_limits<int32_t>::min());
  EXPECT_EQ(single<int64_t>("tarsel.sub", ScalarType::int64, std::numeric_limits<int64_t>::min(), 1),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(single<uint64_t>("tarsel.minimum", ScalarType::uint64, 0x8000000000000000u, 1), 1u);
  EXPECT_EQ(single<int64_t>("tarsel.minimum", ScalarType::int64, std::numeric_limits<int64_t>::min(), 1),
            std::numeric_limits<int64_t>::min());
  EXPECT_EQ(single<int8_t>("tarsel.minimum", ScalarType::int8, -1, 1), -1);
  EXPECT_EQ(single<uint8_t>("tarsel.minimum", ScalarType::uint8, 255, 1), 1);
  EXPECT_EQ(single<int8_t>("tarsel.maximum", ScalarType::int8, -128, 127), 127);
  EXPECT_EQ(single<uint8_t>("tarsel.maximum", ScalarType::uint8, 255, 1), 255);
  // The decomposable name runs the same op.
  EXPECT_EQ(single<uint8_t>("tarsel.decomposable.broadcasting_sub", ScalarType::uint8, 3, 5), 254);
}

TEST(BroadcastBinaryIntegers, TheFirstInputIsTheLeftOperandWhicheverIsStretched) {
  // [2, 1] - [9]: element (i, j) is first[i] - second[j], on the row loop
  // (9 ≥ 8) and on the general walk (rows of 7).
  for (int64_t n : {9, 7}) {
    Bytes a = bytesOf<int32_t>({100, 200}), b(std::size_t(n) * 4), out(std::size_t(2 * n) * 4);
    for (int64_t j = 0; j < n; ++j) {
      const int32_t v = int32_t(j);
      std::memcpy(b.data() + j * 4, &v, 4);
    }
    run("tarsel.sub", {arrayOver(a, ScalarType::int32, {2, 1}), arrayOver(b, ScalarType::int32, {n})},
        arrayOver(out, ScalarType::int32, {2, n}));
    const std::vector<int32_t> values = valuesIn<int32_t>(out);
    for (int64_t i = 0; i < 2; ++i)
      for (int64_t j = 0; j < n; ++j)
        EXPECT_EQ(values[std::size_t(i * n + j)], (i + 1) * 100 - j) << n << ": " << i << ", " << j;
  }
}

TEST(BroadcastBinaryIntegers, AnOutputOverlappingItsInputTakesTheAscendingOrder) {
  // The output starts one element after the input: element i is computed
  // after element i - 1 was written over input i, so c0·v, c0·v², …
  for (int64_t n : {4, 12}) {
    SCOPED_TRACE(n);
    Bytes block(std::size_t(n + 1) * 8);
    for (int64_t i = 0; i <= n; ++i) {
      const int64_t c = 3 + i;
      std::memcpy(block.data() + i * 8, &c, 8);
    }
    Bytes v = bytesOf<int64_t>({5});
    run("tarsel.mul", {arrayOver(block, ScalarType::int64, {n}), arrayOver(v, ScalarType::int64, {})},
        arrayOver(block, ScalarType::int64, {n}, {}, 8));
    const std::vector<int64_t> values = valuesIn<int64_t>(block);
    int64_t expected = 3;
    EXPECT_EQ(values[0], 3);
    for (int64_t i = 1; i <= n; ++i) {
      expected *= 5;
      EXPECT_EQ(values[std::size_t(i)], expected) << i;
    }
  }
  // The output one element before the input reads every input element
  // before it is overwritten: the values of separate storage.
  Bytes block = bytesOf<int16_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  Bytes one = bytesOf<int16_t>({10});
  run("tarsel.add", {arrayOver(block, ScalarType::int16, {9}, {}, 2), arrayOver(one, ScalarType::int16, {1})},
      arrayOver(block, ScalarType::int16, {9}));
  EXPECT_EQ(valuesIn<int16_t>(block), (std::vector<int16_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, 9}));
}

TEST(BroadcastBinaryIntegers, InterleavedInputsAreReadThroughTheirInterleave) {
  // The interleaved input's elements, copied to a dense array by the array
  // layer, give the expected output through the dense path.
  struct Case {
    std::vector<int64_t> shape, interleave, other;
  };
  // An interleave factor f on a dimension stores f consecutive indices of it
  // side by side along the dimensions inside it.
  const std::vector<Case> cases = {
      {{4, 8}, {2, 1}, {4, 8}}, {{4, 6}, {2, 1}, {6}}, {{2, 4, 8}, {1, 2, 1}, {4, 1}}, {{4, 9}, {4, 1}, {4, 1}}};
  for (const Case &c : cases)
    for (bool interleavedFirst : {true, false}) {
      SCOPED_TRACE(std::to_string(c.shape[0]) + "x" + std::to_string(c.shape[1]) +
                   (interleavedFirst ? ", interleaved first" : ", interleaved second"));
      const int64_t count = elementCount(c.shape);
      Bytes interleaved = randomBytes(std::size_t(count) * 2, 3);
      Bytes other = randomBytes(std::size_t(elementCount(c.other)) * 2, 4);
      Bytes dense(interleaved.size());
      const SharedNDArray source = arrayOver(interleaved, ScalarType::int16, c.shape, {}, 0, c.interleave);
      arrayOver(dense, ScalarType::int16, c.shape).mutableRawView().copyElements(source.rawView());
      const SharedNDArray otherArray = arrayOver(other, ScalarType::int16, c.other);
      Bytes out(dense.size()), expected(dense.size());
      const auto inputs = [&](const SharedNDArray &x) {
        return interleavedFirst ? std::vector<SharedNDArray>{x, otherArray}
                                : std::vector<SharedNDArray>{otherArray, x};
      };
      run("tarsel.sub", inputs(source), arrayOver(out, ScalarType::int16, c.shape));
      run("tarsel.sub", inputs(arrayOver(dense, ScalarType::int16, c.shape)),
          arrayOver(expected, ScalarType::int16, c.shape));
      EXPECT_EQ(out, expected);
      EXPECT_NE(dense, interleaved) << "the layout does not interleave anything";
    }
}

TEST(BroadcastBinaryIntegers, LargeArraysGiveTheSameValuesOnOneAndManyWorkers) {
  struct Case {
    const char *what;
    Layout a, b, out;
  };
  const std::vector<Case> cases = {
      {"one long flat run", {{200000}}, {{200000}}, {{200000}}},
      {"many contiguous rows", {{512, 300}, {301, 1}}, {{512, 300}}, {{512, 300}}},
      {"broadcast rows", {{512, 300}}, {{512, 1}}, {{512, 300}}},
      {"one long row and a scalar", {{200000}}, {{1}}, {{200000}}},
      {"general walk", {{300, 512}, {1, 300}}, {{512}}, {{300, 512}}},
  };
  for (const Case &c : cases)
    forEachWorkerCount([&](std::size_t workers) {
      SCOPED_TRACE(std::string(c.what) + ", workers " + std::to_string(workers));
      Bytes a = randomBytes(std::size_t(c.a.span()) * 4, 7), b = randomBytes(std::size_t(c.b.span()) * 4, 8);
      Bytes out(std::size_t(c.out.span()) * 4);
      run("tarsel.mul", {arrayOver(a, ScalarType::int32, c.a.shape, c.a.strides),
                         arrayOver(b, ScalarType::int32, c.b.shape, c.b.strides)},
          arrayOver(out, ScalarType::int32, c.out.shape, c.out.strides));
      const std::vector<int64_t> offsets = c.out.offsets();
      int64_t mismatches = 0;
      for (int64_t k = 0; k < int64_t(offsets.size()); ++k) {
        const int32_t x = elementAt<int32_t>(a, c.a, stretchedOffset(c.a, c.out.shape, k));
        const int32_t y = elementAt<int32_t>(b, c.b, stretchedOffset(c.b, c.out.shape, k));
        mismatches += elementAt<int32_t>(out, c.out, offsets[std::size_t(k)]) != reference<int32_t>("mul", x, y);
      }
      EXPECT_EQ(mismatches, 0);
    });
}

} // namespace
