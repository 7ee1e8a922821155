#include "TarselRuntime/Model/Weights.h"

#include "TarselRuntime/Arrays/UniqueNDArray.h"
#include "TarselRuntime/Kernel/NamedMutableViews.h"
#include "tests/support/BuiltFile.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using TarselRuntime::loadWeights;
using TarselRuntime::NDArray;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::ScalarType;
using TarselRuntime::Zulk::Program;
using TarselTestSupport::BuiltFile;
using TarselTestSupport::ProgramFileBuilder;
using TarselTestSupport::TemporaryDirectory;
using TarselRuntimeTests::list;
using TarselRuntimeTests::programFromBuiltFile;
using TarselRuntimeTests::refusal;

namespace {

using Dims = std::vector<int64_t>;

/// A program with three data segments: six float32 values 1 ... 6 (24
/// bytes), 8 bytes of zeros and an empty one.
BuiltFile weightsProgram() {
  ProgramFileBuilder b;
  const float values[] = {1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> bytes(sizeof values);
  std::memcpy(bytes.data(), values, sizeof values);
  b.addDataSegment(bytes);
  b.addDataSegment(std::vector<uint8_t>(8, 0));
  b.addDataSegment(std::vector<uint8_t>{});
  return b.build();
}

NDArrayDescriptor floats(Dims shape) { return NDArrayDescriptor(ScalarType::float32, std::move(shape)); }

std::vector<float> elements(const NDArray &array) {
  const float *start = array.view<float>()._start();
  return std::vector<float>(start, start + array.scalarCount());
}

TEST(Weights, ArraysViewTheSegmentBytesWithoutCopying) {
  const Program program = programFromBuiltFile(weightsProgram());

  const NDArray all = loadWeights(program, floats({2, 3}), 0, 0);
  EXPECT_EQ(list(all.shape()), (Dims{2, 3}));
  EXPECT_EQ(list(all.strides()), (Dims{3, 1}));
  EXPECT_EQ(elements(all), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(all.view<float>()._start(),
            reinterpret_cast<const float *>(program.dataSegment(0).data()));

  const NDArray middle = loadWeights(program, floats({2}), 0, 8);
  EXPECT_EQ(elements(middle), (std::vector<float>{3, 4}));
}

TEST(Weights, TheRangeMayEndExactlyAtTheSegmentEnd) {
  const Program program = programFromBuiltFile(weightsProgram());
  EXPECT_EQ(elements(loadWeights(program, floats({2}), 0, 16)), (std::vector<float>{5, 6}));
  // No elements need no bytes, at any offset up to the segment's size.
  EXPECT_EQ(loadWeights(program, floats({0, 3}), 0, 24).scalarCount(), 0);
  EXPECT_EQ(loadWeights(program, floats({0}), 2, 0).scalarCount(), 0);
}

TEST(Weights, RefusedRequests) {
  const Program program = programFromBuiltFile(weightsProgram());
  constexpr int64_t huge = std::numeric_limits<int64_t>::max();
  struct Case {
    NDArrayDescriptor descriptor;
    int64_t segment;
    int64_t offset;
    std::string message;
  };
  const Case cases[] = {
      {floats({2, -1}), 0, 0,
       "NDArray requirements must be fully resolved (no dynamic dimensions) to load weights"},
      {NDArrayDescriptor(ScalarType::float32, {2, 2}, {}, {1, 2}, {0, 1}), 0, 0,
       "NDArray requirements must be contiguous for direct weight loading"},
      {NDArrayDescriptor(ScalarType::float32, {2, 3}, {1, 4, 1}, {1, 1}, {0, 1}), 0, 0,
       "NDArray requirements must be contiguous for direct weight loading"},
      {floats({1}), -1, 0, "Segment index (-1) is out of bounds. Valid range is 0..<3"},
      {floats({1}), 3, 0, "Segment index (3) is out of bounds. Valid range is 0..<3"},
      {floats({2, 3}), 0, 1,
       "Offset (1) and required size (24 bytes) exceed data segment bounds (24 bytes)"},
      {floats({1}), 0, -4,
       "Offset (-4) and required size (4 bytes) exceed data segment bounds (24 bytes)"},
      {floats({1}), 1, huge,
       "Offset (9223372036854775807) and required size (4 bytes) exceed data segment bounds (8 "
       "bytes)"},
      {floats({1}), 2, 0,
       "Offset (0) and required size (4 bytes) exceed data segment bounds (0 bytes)"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(refusal([&] { loadWeights(program, c.descriptor, c.segment, c.offset); }),
              c.message);
}

TEST(Weights, AnArrayKeepsTheProgramBytesAlive) {
  bool released = false;
  std::optional<NDArray> weights;
  {
    const Program program = programFromBuiltFile(weightsProgram(), [&] { released = true; });
    weights = loadWeights(program, floats({3}), 0, 12);
  }
  EXPECT_FALSE(released);
  EXPECT_EQ(elements(*weights), (std::vector<float>{4, 5, 6}));
  weights.reset();
  EXPECT_TRUE(released);
}

TEST(Weights, WritingAnArrayOverAReadOnlyMappingCopiesItFirst) {
  TemporaryDirectory directory;
  const std::string path = directory.pathOf("main.zulk");
  weightsProgram().writeTo(path);
  // Loaded from a file, the program's bytes are a read-only mapping.
  const Program program = Program::load(path);

  NDArray weights = loadWeights(program, floats({2, 3}), 0, 0);
  const float *mapped = weights.view<float>()._start();
  weights.mutableView<float>()._start()[0] = 42;
  EXPECT_NE(weights.view<float>()._start(), mapped);
  EXPECT_EQ(elements(weights), (std::vector<float>{42, 2, 3, 4, 5, 6}));

  // Handing the array out to be written, or taking it over, copies too.
  NDArray other = loadWeights(program, floats({2}), 0, 0);
  TarselRuntime::InferenceFunctionMutableViews views;
  views.insert(other, "state");
  EXPECT_NE(other.view<float>()._start(), mapped);
  TarselRuntime::UniqueNDArray unique(loadWeights(program, floats({2}), 0, 0));
  EXPECT_NE(unique.storage().baseAddress(), reinterpret_cast<const std::byte *>(mapped));

  // The mapping itself is unchanged.
  EXPECT_EQ(elements(loadWeights(program, floats({2, 3}), 0, 0)),
            (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

} // namespace
