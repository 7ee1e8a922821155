// The transpose kernel: elements against a reference of permuted indices,
// sub-byte packing, strided operands, and refusals in both phases.

#include "tests/unit/TarselKernels/Layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace LayoutTests;

SharedNDArray permutationArray(ArrayStore &store, ScalarType type, const std::vector<int32_t> &p) {
  return store.array(type, {int64_t(p.size())}, p);
}

TEST(TransposeKernelTest, MovesEveryWholeByteElementToItsPermutedPlace) {
  const struct {
    ScalarType type;
    std::vector<int64_t> shape;
    ScalarType permutationType;
    std::vector<int32_t> permutation;
  } rows[] = {
      {ScalarType::float32, {2, 3}, ScalarType::int32, {1, 0}},
      {ScalarType::int8, {2, 3, 4}, ScalarType::uint32, {2, 0, 1}},
      {ScalarType::cfloat64, {3, 2}, ScalarType::int32, {-1, 0}},
      {ScalarType::float16, {4, 1, 5}, ScalarType::int32, {1, 2, 0}},
      {ScalarType::float32, {130, 67}, ScalarType::int32, {1, 0}},
      {ScalarType::float64, {2, 3, 4, 5}, ScalarType::int32, {3, 1, 0, 2}},
      {ScalarType::int32, {}, ScalarType::int32, {}},
      {ScalarType::int32, {3, 0}, ScalarType::int32, {1, 0}},
  };
  for (const auto &row : rows) {
    const int64_t width = TarselNumerics::byteCount(row.type), count = countOf(row.shape);
    const std::vector<std::byte> data = patternBytes(std::size_t(count * width));
    std::vector<int64_t> p;
    for (int32_t entry : row.permutation)
      p.push_back(entry < 0 ? entry + int64_t(row.shape.size()) : entry);
    std::vector<int64_t> outShape;
    for (int64_t entry : p)
      outShape.push_back(row.shape[std::size_t(entry)]);
    std::vector<std::byte> expected(data.size());
    for (int64_t flat = 0; flat < count; ++flat) {
      const std::vector<int64_t> out = indexOf(flat, outShape);
      std::vector<int64_t> in(row.shape.size());
      for (std::size_t k = 0; k < p.size(); ++k)
        in[std::size_t(p[k])] = out[k];
      std::memcpy(expected.data() + flat * width, data.data() + flatOf(in, row.shape) * width, std::size_t(width));
    }
    forEachWorkerCount([&](std::size_t workers) {
      ArrayStore store;
      const SharedNDArray input = store.array(row.type, row.shape, data);
      const SharedNDArray output = store.filled(row.type, outShape, data.size());
      ASSERT_EQ(runValue("tarsel.transpose",
                         {input, permutationArray(store, row.permutationType, row.permutation)}, output),
                "no error");
      EXPECT_EQ(bytesAt(output, data.size()), expected)
          << TarselRuntime::formatIntList(row.shape) << " with " << workers << " workers";
    });
  }
}

TEST(TransposeKernelTest, PacksSubByteElements) {
  // int4 [2, 3] holding 1 … 6, packed two to a byte, low nibble first.
  ArrayStore store;
  const SharedNDArray input =
      store.array<uint8_t>(ScalarType::int4, {2, 3}, {0x21, 0x43, 0x65});
  const SharedNDArray output = store.filled(ScalarType::int4, {3, 2}, 3, std::byte{0});
  ASSERT_EQ(runValue("tarsel.transpose", {input, permutationArray(store, ScalarType::int32, {1, 0})}, output),
            "no error");
  // [[1, 4], [2, 5], [3, 6]]
  EXPECT_EQ(valuesOf<uint8_t>(output, 3), (std::vector<uint8_t>{0x41, 0x52, 0x63}));
}

TEST(TransposeKernelTest, ReadsStridedInputsAndPermutations) {
  ArrayStore store;
  // A [2, 3] input seen through strides [1, 2] (its storage holds the
  // transpose), and the permutation [1, 0] held at every other element.
  const SharedNDArray input = store.array<int32_t>(ScalarType::int32, {2, 3}, {1, 4, 2, 5, 3, 6}, {1, 2});
  const SharedNDArray permutation = store.array<int32_t>(ScalarType::int32, {2}, {1, 7, 0, 7}, {2});
  const SharedNDArray output = store.filled(ScalarType::int32, {3, 2}, 24);
  ASSERT_EQ(runValue("tarsel.transpose", {input, permutation}, output), "no error");
  EXPECT_EQ(valuesOf<int32_t>(output, 6), (std::vector<int32_t>{1, 4, 2, 5, 3, 6}));
  // The identity permutation gives the strided input's elements densely.
  const SharedNDArray identity = store.filled(ScalarType::int32, {2, 3}, 24);
  ASSERT_EQ(runValue("tarsel.transpose", {input, permutationArray(store, ScalarType::int32, {0, 1})}, identity),
            "no error");
  EXPECT_EQ(valuesOf<int32_t>(identity, 6), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(TransposeKernelTest, InterleavedInputsGiveTheElementsTheyHold) {
  // The transpose of an interleaved input equals that of its elements
  // copied densely.
  std::vector<std::byte> block = patternBytes(64);
  const SharedNDArray interleaved = arrayOver(block, ScalarType::float32, {4, 2}, {2, 1}, 0, {2, 1});
  ArrayStore store;
  const SharedNDArray dense = store.filled(ScalarType::float32, {4, 2}, 32);
  TarselRuntime::NDArrayMutableRawView copy = dense.mutableRawView();
  copy.copyElements(interleaved.rawView());
  const SharedNDArray fromInterleaved = store.filled(ScalarType::float32, {2, 4}, 32);
  const SharedNDArray fromDense = store.filled(ScalarType::float32, {2, 4}, 32, std::byte{0});
  ASSERT_EQ(runValue("tarsel.transpose", {interleaved, permutationArray(store, ScalarType::int32, {1, 0})},
                     fromInterleaved),
            "no error");
  ASSERT_EQ(runValue("tarsel.transpose", {dense, permutationArray(store, ScalarType::int32, {1, 0})}, fromDense),
            "no error");
  EXPECT_EQ(bytesAt(fromInterleaved, 32), bytesAt(fromDense, 32));
}

TEST(TransposeKernelTest, ValuePhaseRefusalsLeaveTheOutputAlone) {
  const struct {
    const char *what;
    ScalarType permutationType;
    std::vector<int32_t> permutation;
    ScalarType outputType;
    std::vector<int64_t> outputShape;
    std::string message;
  } rows[] = {
      {"repeated uint32 entry", ScalarType::uint32, {0, 0}, ScalarType::float32, {3, 2},
       "The permutation input should contain all values between 0 and 2."},
      {"int32 entry below -r", ScalarType::int32, {0, -3}, ScalarType::float32, {3, 2},
       "The permutation input should contain all values between 0 and 2."},
      {"entry past the rank", ScalarType::int32, {0, 5}, ScalarType::float32, {3, 2},
       "The permutation input should contain all values between 0 and 2."},
      {"short permutation", ScalarType::int32, {1}, ScalarType::float32, {3, 2},
       "Expected the permutation to have 2 entries, but it has 1."},
      {"int64 permutation", ScalarType::int64, {1, 0, 0, 0}, ScalarType::float32, {3, 2},
       "Expected permutation to be int32 or uint32."},
      {"output of the input's shape", ScalarType::int32, {1, 0}, ScalarType::float32, {2, 3},
       "Expected output at index 0 to have shape [3, 2], but it has shape [2, 3]."},
      {"output of another type", ScalarType::int32, {1, 0}, ScalarType::int32, {3, 2},
       "Expected output at index 0 to have scalar type float32, but it has scalar type int32."},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const SharedNDArray input = store.array<float>(ScalarType::float32, {2, 3}, {1, 2, 3, 4, 5, 6});
    const int64_t entries = row.permutationType == ScalarType::int64 ? 2 : int64_t(row.permutation.size());
    const SharedNDArray permutation = store.array(row.permutationType, {entries}, row.permutation);
    const SharedNDArray output = store.filled(row.outputType, row.outputShape, 24);
    EXPECT_EQ(runValue("tarsel.transpose", {input, permutation}, output), row.message) << row.what;
    EXPECT_EQ(bytesAt(output, 24), std::vector<std::byte>(24, std::byte{0xAB})) << row.what;
  }
  ArrayStore store;
  const SharedNDArray input = store.array<float>(ScalarType::float32, {2}, {1, 2});
  EXPECT_EQ(runValue("tarsel.transpose", {input}, store.filled(ScalarType::float32, {2}, 8)),
            "Expected 2 inputs, but got 1.");
}

TEST(TransposeKernelTest, TypeInference) {
  const struct {
    const char *what;
    std::vector<int64_t> shape;
    ScalarType permutationType;
    std::vector<int32_t> permutation;
    std::string expected; // the shape, or the refusal
  } rows[] = {
      {"reversal by -1", {2, 5}, ScalarType::int32, {-1, 0}, "[5, 2]"},
      {"repeats pass", {2, 5}, ScalarType::uint32, {0, 0}, "[2, 2]"},
      {"dynamic extent", {-1, 4, 3}, ScalarType::int32, {2, 0, 1}, "[3, -1, 4]"},
      {"zero extent", {0, 4}, ScalarType::int32, {1, 0}, "[4, 0]"},
      {"rank 0", {}, ScalarType::int32, {}, "[]"},
      {"extra entries unused", {2, 5}, ScalarType::int32, {1, 0, 9}, "[5, 2]"},
      {"entry 5 on rank 2", {2, 5}, ScalarType::int32, {0, 5},
       "The permutation input should contain all values between 0 and 2."},
      {"entry -3 on rank 2", {2, 5}, ScalarType::int32, {-3, 0},
       "The permutation input should contain all values between 0 and 2."},
      {"short", {2, 5}, ScalarType::uint32, {0}, "Expected the permutation to have 2 entries, but it has 1."},
      {"float permutation", {2, 5}, ScalarType::float32, {0, 0}, "Expected permutation to be int32 or uint32."},
  };
  for (const auto &row : rows) {
    ArrayStore store;
    const TypeInferenceRun run =
        runType("tarsel.transpose", {arrayTypeRegister(ScalarType::bfloat16, row.shape),
                                     arrayRegister(permutationArray(store, row.permutationType, row.permutation))});
    if (run.refusal != "no error") {
      EXPECT_EQ(run.refusal, row.expected) << row.what;
      EXPECT_FALSE(run.outputs[0]) << row.what;
      continue;
    }
    ASSERT_TRUE(run.outputs[0]) << row.what;
    EXPECT_EQ(run.outputs[0]->scalarType(), ScalarType::bfloat16);
    EXPECT_EQ(*run.outputs[0], TarselRuntime::NDArrayDescriptor(ScalarType::bfloat16, run.outputs[0]->shape()));
    EXPECT_EQ(TarselRuntime::formatIntList(run.outputs[0]->shape()), row.expected) << row.what;
  }
  ArrayStore store;
  EXPECT_EQ(runType("tarsel.transpose",
                    {arrayTypeRegister(ScalarType::float32, {2}), arrayTypeRegister(ScalarType::int32, {1})})
                .refusal,
            "Expected permutation to be available during type inference.");
  EXPECT_EQ(runType("tarsel.transpose", {typeRegister(TarselRuntime::OperandType::scalar(ScalarType::float32)),
                                         arrayRegister(permutationArray(store, ScalarType::int32, {0}))})
                .refusal,
            "Expected first input to be a tensor.");
}

} // namespace
