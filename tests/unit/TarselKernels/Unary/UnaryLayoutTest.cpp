// The unary kernels on arrays of every layout: transposed, broadcast
// (stride 0), strided and misaligned inputs and outputs, equal counts in
// other shapes, partly overlapping storage, and large arrays on one and on
// sixteen worker threads. Each result is compared with the op applied to the
// input's elements in row-major order, placed at the output's elements in
// row-major order.

#include "tests/unit/TarselKernels/Unary/UnaryTestSupport.h"

#include "TarselRuntime/Support/Executor.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace UnaryTests;

/// An array placed in a block of bytes: shape, element strides (empty for
/// dense) and the byte offset of its first element.
struct Placement {
  Placement(std::vector<int64_t> shape, std::vector<int64_t> strides = {}, int64_t byteOffset = 0)
      : shape(std::move(shape)), strides(std::move(strides)), byteOffset(byteOffset) {}
  std::vector<int64_t> shape;
  std::vector<int64_t> strides;
  int64_t byteOffset;
};

std::vector<int64_t> denseStrides(const std::vector<int64_t> &shape) {
  std::vector<int64_t> strides(shape.size(), 1);
  for (std::size_t d = shape.size(); d-- > 1;)
    strides[d - 1] = strides[d] * shape[d];
  return strides;
}

/// The byte positions of the placement's elements in row-major order.
std::vector<std::size_t> elementPositions(const Placement &p, std::size_t elementBytes) {
  const std::vector<int64_t> strides = p.strides.empty() ? denseStrides(p.shape) : p.strides;
  const int64_t count = std::accumulate(p.shape.begin(), p.shape.end(), int64_t(1), std::multiplies<>());
  std::vector<std::size_t> positions;
  std::vector<int64_t> index(p.shape.size(), 0);
  for (int64_t k = 0; k < count; ++k) {
    int64_t offset = 0;
    for (std::size_t d = 0; d < index.size(); ++d)
      offset += index[d] * strides[d];
    positions.push_back(std::size_t(p.byteOffset + offset * int64_t(elementBytes)));
    for (std::size_t d = index.size(); d-- > 0;) {
      if (++index[d] < p.shape[d])
        break;
      index[d] = 0;
    }
  }
  return positions;
}

/// The block after `op` runs from the input placement into the output one,
/// when both live in their own blocks: the op applied to the input's
/// elements gathered densely (the dense kernel, checked element by element
/// elsewhere), scattered to the output's positions.
Bytes expectedOutput(const std::string &op, ScalarType type, const Bytes &inputBlock, const Placement &input,
                     Bytes outputBlock, const Placement &output) {
  const auto size = std::size_t(TarselNumerics::byteCount(type));
  const std::vector<std::size_t> from = elementPositions(input, size), to = elementPositions(output, size);
  Bytes dense(from.size() * size);
  for (std::size_t i = 0; i < from.size(); ++i)
    std::memcpy(dense.data() + i * size, inputBlock.data() + from[i], size);
  const Bytes computed = runDense(op, type, dense, int64_t(from.size()), Mode::reference);
  for (std::size_t i = 0; i < to.size(); ++i)
    std::memcpy(outputBlock.data() + to[i], computed.data() + i * size, size);
  return outputBlock;
}

Bytes patternedBlock(std::size_t size, uint32_t seed) {
  Bytes block(size);
  std::mt19937 random(seed);
  for (std::byte &b : block)
    b = std::byte(random() & 0x3F); // small magnitudes: finite floats, sinh in range
  return block;
}

struct LayoutCase {
  std::string name;
  std::string op;
  ScalarType type;
  Placement input;
  Placement output;
};

const std::vector<LayoutCase> &layoutCases() {
  static const std::vector<LayoutCase> cases = {
      {"dense", "tarsel.tanh", ScalarType::float32, {{3, 4}}, {{3, 4}}},
      {"transposed input", "tarsel.tanh", ScalarType::float32, {{3, 4}, {1, 3}}, {{3, 4}}},
      {"transposed output", "tarsel.abs", ScalarType::float64, {{3, 4}}, {{3, 4}, {1, 3}}},
      {"broadcast input", "tarsel.exp", ScalarType::bfloat16, {{5}, {0}}, {{5}}},
      {"broadcast rows", "tarsel.relu", ScalarType::float16, {{4, 3}, {0, 1}}, {{4, 3}}},
      {"strided output keeps its gaps", "tarsel.sqrt", ScalarType::float32, {{4}}, {{4}, {2}}},
      {"sliced input", "tarsel.round", ScalarType::float8e4m3fn, {{2, 3}, {8, 2}, 1}, {{2, 3}}},
      {"misaligned input and output", "tarsel.sigmoid", ScalarType::float32, {{5}, {}, 1}, {{5}, {}, 3}},
      {"rank 0", "tarsel.cos", ScalarType::float64, {{}}, {{}}},
      {"int128 transposed input", "tarsel.abs", ScalarType::int128, {{2, 3}, {1, 2}}, {{2, 3}}},
      {"uint128 strided output", "tarsel.sinh", ScalarType::uint128, {{3}}, {{3}, {2}}},
      {"int128 misaligned", "tarsel.relu", ScalarType::int128, {{3}, {}, 8}, {{3}, {}, 8}},
      {"int128 broadcast input", "tarsel.round", ScalarType::int128, {{4}, {0}}, {{4}}},
      {"complex transposed", "tarsel.exp", ScalarType::cfloat16, {{2, 2}, {1, 2}}, {{2, 2}}},
      {"another shape, dense", "tarsel.atan", ScalarType::float32, {{2, 3}}, {{6}}},
      {"another shape, transposed input", "tarsel.erf", ScalarType::float64, {{2, 3}, {1, 2}}, {{3, 2}}},
      {"another shape, strided output", "tarsel.sinh", ScalarType::int16, {{6}}, {{2, 3}, {6, 2}}},
  };
  return cases;
}

TEST(UnaryLayoutTest, EveryLayoutGivesTheValuesOfItsRowMajorOrder) {
  for (const LayoutCase &c : layoutCases())
    for (Mode mode : bothModes) {
      SCOPED_TRACE(c.name);
      const auto size = std::size_t(TarselNumerics::byteCount(c.type));
      // Exactly the bytes the placements reach, so a read or write past them
      // is caught by the address sanitizer.
      const auto extent = [size](const Placement &p) {
        std::size_t end = 0;
        for (std::size_t position : elementPositions(p, size))
          end = std::max(end, position + size);
        return end;
      };
      Bytes inputBlock = patternedBlock(extent(c.input), 1);
      Bytes outputBlock(extent(c.output), std::byte{0x5A});
      const Bytes expected = expectedOutput(c.op, c.type, inputBlock, c.input, outputBlock, c.output);
      runUnary(c.op, arrayOver(inputBlock, c.type, c.input.shape, c.input.strides, c.input.byteOffset),
               arrayOver(outputBlock, c.type, c.output.shape, c.output.strides, c.output.byteOffset), mode);
      EXPECT_EQ(outputBlock, expected);
    }
}

TEST(UnaryLayoutTest, AnOutputOverlappingTheInputGivesTheValuesOfSeparateStorage) {
  struct Overlap {
    std::string name;
    std::string op;
    ScalarType type;
    Placement input;
    Placement output;
  };
  const std::vector<Overlap> cases = {
      {"output one element ahead", "tarsel.tanh", ScalarType::float32, {{64}}, {{64}, {}, 4}},
      {"output one element behind", "tarsel.abs", ScalarType::float32, {{64}, {}, 4}, {{64}}},
      {"transposed in place", "tarsel.relu", ScalarType::float64, {{8, 8}}, {{8, 8}, {1, 8}}},
      {"every other element", "tarsel.exp", ScalarType::bfloat16, {{32}, {2}}, {{32}, {}, 2}},
      {"int128 output one element ahead", "tarsel.abs", ScalarType::int128, {{8}}, {{8}, {}, 16}},
      {"int128 in place, other shape", "tarsel.sinh", ScalarType::int128, {{2, 4}}, {{8}}},
  };
  for (const Overlap &c : cases)
    for (Mode mode : bothModes) {
      SCOPED_TRACE(c.name);
      Bytes block = patternedBlock(1024, 2);
      // Separate storage: the same placements over two copies of the block.
      const Bytes expected = expectedOutput(c.op, c.type, block, c.input, block, c.output);
      runUnary(c.op, arrayOver(block, c.type, c.input.shape, c.input.strides, c.input.byteOffset),
               arrayOver(block, c.type, c.output.shape, c.output.strides, c.output.byteOffset), mode);
      EXPECT_EQ(block, expected);
    }
}

// --- Parallel runs --------------------------------------------------------------

TEST(UnaryLayoutTest, LargeArraysGiveTheSameBytesOnOneAndSixteenWorkers) {
  TarselRuntime::Executor one(1), many(16);
  struct Large {
    std::string op;
    ScalarType type;
    Placement input;
  };
  const int64_t n = int64_t(1) << 20;
  const std::vector<Large> cases = {
      {"tarsel.tanh", ScalarType::float32, {{n}}},
      {"tarsel.relu", ScalarType::bfloat16, {{4 * n}}},
      {"tarsel.exp", ScalarType::float8e5m2, {{4 * n}}},
      {"tarsel.sinh", ScalarType::int64, {{n}}},
      {"tarsel.abs", ScalarType::int128, {{n / 2}}},
      {"tarsel.sin", ScalarType::cfloat32, {{n / 4}}},
      {"tarsel.sqrt", ScalarType::float32, {{1024, 1024}, {1, 1024}}}, // transposed
      {"tarsel.round", ScalarType::uint128, {{512, 256}, {1, 512}}},    // transposed, through dense runs
  };
  for (const Large &c : cases) {
    SCOPED_TRACE(c.op + " " + std::string(TarselNumerics::name(c.type)));
    const auto size = std::size_t(TarselNumerics::byteCount(c.type));
    const int64_t count = std::accumulate(c.input.shape.begin(), c.input.shape.end(), int64_t(1), std::multiplies<>());
    Bytes input = patternedBlock(std::size_t(count) * size, 3);
    Bytes results[2];
    int k = 0;
    for (TarselRuntime::Executor *pool : {&one, &many}) {
      TarselRuntime::ParallelExecutorScope scope(*pool);
      results[k] = Bytes(std::size_t(count) * size, std::byte{0});
      runUnary(c.op, arrayOver(input, c.type, c.input.shape, c.input.strides),
               arrayOver(results[k], c.type, c.input.shape), Mode::fast);
      ++k;
    }
    EXPECT_TRUE(results[0] == results[1]);
    // And both are the op's values: spot checks against one-element calls.
    for (int64_t i : {int64_t(0), count / 3, count - 1}) {
      const std::vector<std::size_t> from = elementPositions(c.input, size);
      Bytes one(size);
      std::memcpy(one.data(), input.data() + from[std::size_t(i)], size);
      EXPECT_TRUE(std::memcmp(runDense(c.op, c.type, one, 1, Mode::reference).data(),
                              results[1].data() + std::size_t(i) * size, size) == 0)
          << "element " << i;
    }
  }
}

} // namespace
