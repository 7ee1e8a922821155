// The cast with input and output in the same storage: a compiler that reuses
// buffers makes such programs. Whatever the two share, the output must hold
// what it holds with separate storage, and no other byte may change.

#include "tests/unit/TarselKernels/Cast/CastTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace CastTests;

/// Where one array lies in a block of bytes.
struct Placement {
  ScalarType type;
  int64_t byteOffset;
  std::vector<int64_t> shape;
  std::vector<int64_t> strides = {};
};

/// A block whose bytes differ from their neighbours; read as any type, its
/// elements are distinct (some floats are NaNs, which the comparison of
/// bytes handles like any value).
std::vector<std::byte> patternBlock(std::size_t size) {
  std::vector<std::byte> block(size);
  for (std::size_t i = 0; i < size; ++i)
    block[i] = std::byte((i * 53 + 7) % 127);
  return block;
}

/// Casts once with both arrays in one block and once with each in a block of
/// its own (same offsets, same initial bytes); the shared block must end up
/// exactly as the separate output's block.
void expectResultsOfSeparateStorage(const Placement &in, const Placement &out, std::size_t blockSize = 512) {
  const std::vector<std::byte> initial = patternBlock(blockSize);
  for (Mode mode : {Mode::fast, Mode::reference}) {
    SCOPED_TRACE(mode == Mode::fast ? "fast" : "reference");
    std::vector<std::byte> shared = initial;
    castArrays(arrayOver(shared, in.type, in.shape, in.strides, in.byteOffset),
               arrayOver(shared, out.type, out.shape, out.strides, out.byteOffset), mode);
    std::vector<std::byte> separateIn = initial, separateOut = initial;
    castArrays(arrayOver(separateIn, in.type, in.shape, in.strides, in.byteOffset),
               arrayOver(separateOut, out.type, out.shape, out.strides, out.byteOffset), mode);
    EXPECT_EQ(shared, separateOut);
  }
}

std::string trace(const char *what, int64_t inOffset, int64_t outOffset) {
  return std::string(what) + ": input at byte " + std::to_string(inOffset) + ", output at byte " +
         std::to_string(outOffset);
}

TEST(CastOverlapTest, Int8IntoFloat32OverItsOwnInput) {
  // 40 int8 elements at byte 128; the float output (160 bytes) starts
  // before, at, inside and at the end of them. Offsets off the alignment of
  // float go through the kernel's output run.
  for (int64_t outOffset : {0, 4, 8, 32, 64, 100, 124, 126, 128, 130, 132, 136, 144, 164, 167}) {
    SCOPED_TRACE(trace("int8 -> float32", 128, outOffset));
    expectResultsOfSeparateStorage({ScalarType::int8, 128, {40}}, {ScalarType::float32, outOffset, {40}});
  }
  // Two dimensions, the output's shape another of the same count.
  expectResultsOfSeparateStorage({ScalarType::int8, 200, {5, 8}}, {ScalarType::float32, 180, {40}});
}

TEST(CastOverlapTest, NarrowingCastsOverTheirOwnInput) {
  // float32 into int8, float16 (the processor's conversion) and bfloat16;
  // float64 into float32; the output before, at and inside the input.
  struct Pair {
    ScalarType from, to;
  };
  for (Pair pair : {Pair{ScalarType::float32, ScalarType::int8}, Pair{ScalarType::float32, ScalarType::float16},
                    Pair{ScalarType::float32, ScalarType::bfloat16}, Pair{ScalarType::float64, ScalarType::float32},
                    Pair{ScalarType::int32, ScalarType::float8e4m3fn}})
    for (int64_t outOffset : {16, 64, 96, 120, 128, 130, 136, 160, 200, 240}) {
      SCOPED_TRACE(trace((std::string(TarselNumerics::name(pair.from)) + " -> " +
                          std::string(TarselNumerics::name(pair.to)))
                             .c_str(),
                         128, outOffset));
      expectResultsOfSeparateStorage({pair.from, 128, {33}}, {pair.to, outOffset, {33}}, 1024);
    }
}

TEST(CastOverlapTest, SameWidthCastsInPlaceAndShifted) {
  // The output the input's own elements (same start and width) converts in
  // place; shifted by whole or partial elements either way it gives
  // separate storage's values too.
  struct Pair {
    ScalarType from, to;
  };
  for (Pair pair : {Pair{ScalarType::int32, ScalarType::float32}, Pair{ScalarType::float32, ScalarType::int32},
                    Pair{ScalarType::int16, ScalarType::bfloat16}, Pair{ScalarType::uint8, ScalarType::int8},
                    Pair{ScalarType::cfloat32, ScalarType::float64}})
    for (int64_t shift : {-16, -8, -4, -2, 0, 2, 4, 8, 16}) {
      SCOPED_TRACE(trace((std::string(TarselNumerics::name(pair.from)) + " -> " +
                          std::string(TarselNumerics::name(pair.to)))
                             .c_str(),
                         256, 256 + shift));
      expectResultsOfSeparateStorage({pair.from, 256, {37}}, {pair.to, 256 + shift, {37}}, 1024);
    }
}

TEST(CastOverlapTest, PackedElementsOverTheirOwnBytes) {
  for (int64_t outOffset : {28, 30, 31, 32, 33, 34, 40}) {
    SCOPED_TRACE(trace("int8 <-> int4, uint2 -> float32", 32, outOffset));
    expectResultsOfSeparateStorage({ScalarType::int8, 32, {19}}, {ScalarType::int4, outOffset, {19}});
    expectResultsOfSeparateStorage({ScalarType::int4, 32, {19}}, {ScalarType::int8, outOffset, {19}});
    expectResultsOfSeparateStorage({ScalarType::uint2, 32, {19}}, {ScalarType::float32, outOffset, {19}});
  }
}

TEST(CastOverlapTest, StridedArraysOverlappingEachOther) {
  for (int64_t outOffset : {60, 64, 66, 68, 72, 80}) {
    SCOPED_TRACE(trace("strided", 64, outOffset));
    // A strided input under a dense output, a dense input under a strided
    // output, and a broadcast input.
    expectResultsOfSeparateStorage({ScalarType::int16, 64, {12}, {2}}, {ScalarType::int32, outOffset, {12}});
    expectResultsOfSeparateStorage({ScalarType::int8, 64, {3, 4}}, {ScalarType::float32, outOffset, {3, 4}, {8, 1}});
    expectResultsOfSeparateStorage({ScalarType::float32, 64, {3, 4}, {0, 1}}, {ScalarType::float16, outOffset, {12}});
  }
}

} // namespace
