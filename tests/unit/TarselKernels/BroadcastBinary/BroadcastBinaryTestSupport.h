#pragma once
// Shared helpers of the broadcast-driver binary tests: a program with every
// op's symbols, one value call on arrays over test-owned bytes, and the table
// of layouts every op must give the same bits on, checked against a
// reference the test supplies.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace BroadcastBinaryTests {

using namespace KernelTests;
using Bytes = std::vector<std::byte>;
using TarselRuntime::SharedNDArray;

/// The nine plain names, their decomposable forms, and two ops of the
/// type-switch family that this family must not claim.
inline const OpProgram &ops() {
  static const OpProgram program = [] {
    std::vector<std::string> names;
    for (const char *op : {"add", "sub", "mul", "divide", "floor_divide", "modulo", "pow", "minimum", "maximum"}) {
      names.push_back(std::string("tarsel.") + op);
      names.push_back(std::string("tarsel.decomposable.broadcasting_") + op);
    }
    names.push_back("tarsel.and");
    names.push_back("tarsel.bitwise_xor");
    return programWithOps(names);
  }();
  return program;
}

/// One array over its own block: shape, strides (dense when empty) and the
/// byte offset of its first element.
struct Layout {
  std::vector<int64_t> shape;
  std::vector<int64_t> strides = {};
  int64_t byteOffset = 0;

  std::vector<int64_t> effectiveStrides() const { return strides.empty() ? denseStrides(shape) : strides; }
  /// Element offsets in row-major index order.
  std::vector<int64_t> offsets() const { return rowMajorOffsets(shape, strides); }
  /// Elements the block must hold: one past the largest offset (at least 1).
  int64_t span() const {
    int64_t last = 0;
    for (int64_t o : offsets())
      last = std::max(last, o);
    return last + 1;
  }
};

/// Calls `f.template operator()<T>(scalarType)` for the eight integer types.
template <class F> void forEachIntegerType(F &&f) {
  f.template operator()<int8_t>(ScalarType::int8);
  f.template operator()<int16_t>(ScalarType::int16);
  f.template operator()<int32_t>(ScalarType::int32);
  f.template operator()<int64_t>(ScalarType::int64);
  f.template operator()<uint8_t>(ScalarType::uint8);
  f.template operator()<uint16_t>(ScalarType::uint16);
  f.template operator()<uint32_t>(ScalarType::uint32);
  f.template operator()<uint64_t>(ScalarType::uint64);
}

/// Runs `op` in fast mode.
inline void run(std::string_view op, const std::vector<SharedNDArray> &inputs, const SharedNDArray &output) {
  callValue(ops(), op, inputs, {output}, Mode::fast);
}

/// One layout case: the two inputs and the output. `inPlace` makes the
/// output the first input's own array (same block, layout and start).
struct LayoutCase {
  const char *what;
  Layout a, b, out;
  bool inPlace = false;
};

inline const std::vector<LayoutCase> layoutCases = {
    {"one flat run", {{2, 8}}, {{2, 8}}, {{2, 8}}},
    {"contiguous rows of a strided input", {{2, 8}, {12, 1}}, {{2, 8}}, {{2, 8}}},
    {"broadcast rows, repeated value second", {{2, 8}}, {{2, 1}}, {{2, 8}}},
    {"broadcast rows, repeated value first", {{2, 1}}, {{2, 8}}, {{2, 8}}},
    {"one repeated scalar", {{17}}, {{}}, {{17}}},
    {"scalar first", {{}}, {{3, 9}}, {{3, 9}}},
    {"rows of three dimensions", {{2, 3, 8}}, {{3, 1}}, {{2, 3, 8}}},
    {"general walk of short rows", {{2, 7}}, {{2, 7}}, {{2, 7}}},
    {"general walk into a transposed output", {{3, 8}}, {{8}}, {{3, 8}, {1, 3}}},
    {"general walk from a transposed input", {{8, 3}, {1, 8}}, {{8, 3}}, {{8, 3}}},
    {"both inputs stretched", {{4, 1}}, {{1, 9}}, {{4, 9}}},
    {"both inputs repeated along the row", {{4, 1}}, {{4, 1}}, {{4, 9}}},
    {"a step-2 input", {{2, 8}, {16, 2}}, {{2, 8}}, {{2, 8}}},
    {"padded output rows", {{3, 8}}, {{3, 8}}, {{3, 8}, {16, 1}}},
    {"padded output, broadcast rows", {{3, 8}}, {{3, 1}}, {{3, 8}, {11, 1}}},
    {"unaligned input", {{2, 8}, {}, 1}, {{2, 8}}, {{2, 8}}},
    {"unaligned output", {{9}}, {{9}}, {{9}, {}, 3}},
    {"rank 0", {{}}, {{}}, {{}}},
    {"empty outer extent", {{0, 8}}, {{8}}, {{0, 8}}},
    {"empty row", {{2, 0}}, {{2, 1}}, {{2, 0}}},
    {"in place, one flat run", {{4, 8}}, {{4, 8}}, {{4, 8}}, true},
    {"in place, broadcast rows", {{4, 8}}, {{4, 1}}, {{4, 8}}, true},
    {"in place, general walk", {{3, 5}}, {{5}}, {{3, 5}}, true},
};

/// The element of `layout` (stretched to `outShape`) at the output's
/// row-major index k.
inline int64_t stretchedOffset(const Layout &layout, const std::vector<int64_t> &outShape, int64_t k) {
  const std::vector<int64_t> strides = layout.effectiveStrides();
  int64_t offset = 0;
  for (std::size_t d = outShape.size(); d-- > 0;) {
    const int64_t index = k % outShape[d];
    k /= outShape[d];
    const std::size_t lead = outShape.size() - layout.shape.size();
    if (d >= lead && layout.shape[d - lead] != 1)
      offset += index * strides[d - lead];
  }
  return offset;
}

template <class T> T elementAt(const Bytes &block, const Layout &layout, int64_t offset) {
  T value;
  std::memcpy(&value, block.data() + layout.byteOffset + offset * int64_t(sizeof(T)), sizeof(T));
  return value;
}

/// Runs `op` on every layout case with random inputs and compares every
/// output byte: each element of the view with reference(x, y) of its pair,
/// every other byte unchanged. `prepareSecond` may change each element of
/// the second input first (to keep a divisor away from 0, say).
template <class T, class Reference, class Prepare = T (*)(T)>
void checkEveryLayout(const std::string &op, ScalarType type, Reference reference,
                      Prepare prepareSecond = [](T y) { return y; }) {
  for (const LayoutCase &c : layoutCases) {
      SCOPED_TRACE(std::string(TarselNumerics::name(type)) + " " + op + ": " + c.what);
      const auto blockOf = [](const Layout &l, uint32_t seed) {
        return randomBytes(std::size_t(l.byteOffset + l.span() * int64_t(sizeof(T))), seed);
      };
      Bytes a = blockOf(c.a, 1), b = blockOf(c.b, 2);
      for (std::size_t i = 0; i + sizeof(T) <= b.size(); i += sizeof(T)) {
        T y;
        std::memcpy(&y, b.data() + i, sizeof(T));
        y = prepareSecond(y);
        std::memcpy(b.data() + i, &y, sizeof(T));
      }
      Bytes out(std::size_t(c.out.byteOffset + c.out.span() * int64_t(sizeof(T))), std::byte{0xA5});
      const Bytes aBefore = a, outBefore = c.inPlace ? a : out;
      const SharedNDArray aArray = arrayOver(a, type, c.a.shape, c.a.strides, c.a.byteOffset);
      run(op, {aArray, arrayOver(b, type, c.b.shape, c.b.strides, c.b.byteOffset)},
          c.inPlace ? aArray : arrayOver(out, type, c.out.shape, c.out.strides, c.out.byteOffset));
      const Bytes &result = c.inPlace ? a : out;
      const std::vector<int64_t> outOffsets = c.out.offsets();
      Bytes expected = outBefore;
      for (int64_t k = 0; k < int64_t(outOffsets.size()); ++k) {
        const T x = elementAt<T>(aBefore, c.a, stretchedOffset(c.a, c.out.shape, k));
        const T y = elementAt<T>(b, c.b, stretchedOffset(c.b, c.out.shape, k));
        const T value = reference(x, y);
        std::memcpy(expected.data() + c.out.byteOffset + outOffsets[std::size_t(k)] * int64_t(sizeof(T)), &value,
                    sizeof(T));
      }
      // Every element of the view holds its value; every other byte, the
      // gaps of a padded output included, is as it was.
      EXPECT_EQ(result, expected);
  }
}

} // namespace BroadcastBinaryTests
