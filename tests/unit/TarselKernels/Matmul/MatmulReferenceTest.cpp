// The batch matmul kernel against the literal reference, bit for bit, for
// every supported scalar type: both op names in both modes (the widest
// tiled loop of this processor), the AVX2 tiles and the scalar loop, over a
// table of shapes and layouts
// (sizes that are no multiple of a vector, K = 0, broadcast and strided
// batches, transposed and sliced matrices, strided, misaligned and
// overlapping operands), with special values mixed into the elements.

#include "tests/unit/TarselKernels/Matmul/MatmulTestSupport.h"

#include "TarselRuntime/Kernels/Matmul/MatmulKernel.h"

#include <gtest/gtest.h>

namespace {

using namespace MatmulTests;
using TarselRuntime::Matmul::LoopChoice;

constexpr LoopChoice allChoices[] = {LoopChoice::best, LoopChoice::avx2, LoopChoice::scalar};

/// A layout of the three operands; strides in elements, empty for dense.
struct LayoutCase {
  const char *what;
  Shape x, y;
  Shape xStrides = {}, yStrides = {}, outStrides = {};
  int64_t xOffset = 0, yOffset = 0, outOffset = 0; ///< in elements
  bool misaligned = false;                         ///< every start one byte past alignment
};

const std::vector<LayoutCase> &layouts() {
  static const std::vector<LayoutCase> cases{
      {"single matrix", {2, 3}, {3, 4}},
      {"sizes off the vector width", {7, 13}, {13, 19}},
      {"several tiles and row groups", {53, 21}, {21, 37}},
      {"batch broadcast on both sides", {2, 1, 3, 4}, {5, 4, 6}},
      {"y broadcast over a batch", {3, 9, 5}, {5, 17}},
      {"x broadcast over a batch", {9, 5}, {3, 5, 17}},
      {"inner dimension 0", {2, 4, 0}, {2, 0, 5}},
      {"one row, one column", {1, 9}, {9, 1}},
      {"x transposed", {6, 5}, {5, 11}, {1, 6}},
      {"y with every other column", {4, 6}, {6, 9}, {}, {18, 2}},
      {"strided batches and gaps", {3, 4, 5}, {3, 5, 10}, {40, 10, 1}, {70, 14, 1}},
      {"output with gaps", {2, 5, 3}, {2, 3, 9}, {}, {}, {120, 12, 1}},
      {"output transposed", {5, 3}, {3, 7}, {}, {}, {1, 5}},
      {"misaligned operands", {4, 3}, {3, 10}, {}, {}, {}, 0, 0, 0, true},
      {"offset starts", {3, 3}, {3, 5}, {}, {}, {}, 2, 3, 1},
  };
  return cases;
}

/// Runs one layout case for one type.
void checkCase(ScalarType type, const LayoutCase &c, uint32_t seed) {
  const int64_t size = int64_t(elementBytes(type));
  const int64_t shift = c.misaligned ? 1 : 0;
  Operand x = makeOperand(type, c.x, c.xStrides, c.xOffset * size + shift);
  Operand y = makeOperand(type, c.y, c.yStrides, c.yOffset * size + shift);
  fillRandom(type, x, seed);
  fillRandom(type, y, seed + 1);
  const Shape shape = productShape(c.x, c.y);
  const Bytes expected = referenceProduct(type, x, y, shape);
  auto freshOutput = [&] {
    return makeOperand(type, shape, c.outStrides, c.outOffset * size + shift, std::byte{0x5A});
  };

  for (const char *op : {plainOp, broadcastingOp})
    for (Mode mode : bothModes) {
      SCOPED_TRACE(std::string(op) + (mode == Mode::fast ? " fast" : " reference"));
      Operand out = freshOutput();
      callValue(ops(), op, {x.array(type), y.array(type)}, {out.array(type)}, mode);
      EXPECT_EQ(compareOutput(type, out, expected), "");
    }
  // The AVX2 tiles where the widest loop is another, and the scalar loop.
  for (LoopChoice choice : {LoopChoice::avx2, LoopChoice::scalar}) {
    SCOPED_TRACE(choice == LoopChoice::avx2 ? "AVX2 loop" : "scalar loop");
    Operand out = freshOutput();
    TarselRuntime::Matmul::batchMatmulTypeDispatch(x.array(type).rawView(), y.array(type).rawView(),
                                                   out.array(type).mutableRawView(), choice);
    EXPECT_EQ(compareOutput(type, out, expected), "");
  }
}

TEST(BatchMatmulReference, EveryTypeAndLayout) {
  uint32_t seed = 1;
  for (ScalarType type : supportedTypes())
    for (const LayoutCase &c : layouts()) {
      SCOPED_TRACE(std::string(TarselNumerics::name(type)) + ": " + c.what);
      checkCase(type, c, seed += 2);
    }
}

TEST(BatchMatmulReference, SameBitsOnOneAndManyWorkers) {
  // Large enough that both loops split their rows across threads.
  const LayoutCase big{"big", {3, 100, 64}, {64, 72}};
  for (ScalarType type : {ScalarType::float32, ScalarType::float16, ScalarType::bfloat16, ScalarType::float64,
                          ScalarType::int32, ScalarType::cfloat32})
    forEachWorkerCount([&](std::size_t workers) {
      SCOPED_TRACE(std::string(TarselNumerics::name(type)) + " on " + std::to_string(workers) + " workers");
      checkCase(type, big, 77);
    });
}

TEST(BatchMatmulReference, OutputPlacingBatchesInOnePlaceHoldsTheLastBatch) {
  // Both output batches (stride 0) share one matrix: the elements arrive in
  // row-major order, so it holds batch 1's product.
  const ScalarType type = ScalarType::float32;
  Operand x = makeOperand(type, {2, 30, 20}), y = makeOperand(type, {20, 40});
  fillRandom(type, x, 8);
  fillRandom(type, y, 9);
  const Bytes expected = referenceProduct(type, x, y, {2, 30, 40});
  const Bytes lastBatch(expected.begin() + 30 * 40 * 4, expected.end());
  for (LoopChoice choice : allChoices) {
    Operand out = makeOperand(type, {30, 40});
    const SharedNDArray aliased = arrayOver(out.storage, type, {2, 30, 40}, {0, 40, 1});
    TarselRuntime::Matmul::batchMatmulTypeDispatch(x.array(type).rawView(), y.array(type).rawView(),
                                                   aliased.mutableRawView(), choice);
    EXPECT_EQ(compareOutput(type, out, lastBatch), "") << int(choice);
  }
}

TEST(BatchMatmulReference, InputSharingTheOutputsBytes) {
  // The output is x's own storage: the product is that of separate storage.
  const ScalarType type = ScalarType::float32;
  Operand x = makeOperand(type, {4, 4});
  Operand y = makeOperand(type, {4, 4});
  fillRandom(type, x, 5);
  fillRandom(type, y, 6);
  const Bytes expected = referenceProduct(type, x, y, {4, 4});
  for (LoopChoice choice : allChoices) {
    Operand shared = x;
    SharedNDArray array = shared.array(type);
    TarselRuntime::Matmul::batchMatmulTypeDispatch(array.rawView(), y.array(type).rawView(), array.mutableRawView(),
                                                   choice);
    EXPECT_EQ(compareOutput(type, shared, expected), "") << int(choice);
  }
}

} // namespace
