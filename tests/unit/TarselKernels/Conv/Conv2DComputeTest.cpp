// The two computes of the 2-D convolution, the matrix products and the
// direct loops, against the plain loop of Conv2DTestSupport.h, bit for bit,
// for every element type over a table of geometries: tiles of 1024 and
// 1025 positions, 1 to 8 output channels per group (no block, single rows,
// one block, block and rest), several groups, padding, stride and dilation
// 2, negative padding, and strided input, weight and output views.
#include "Conv2DTestSupport.h"

#include "TarselRuntime/Kernels/Conv/Conv2DDirect.h"
#include "TarselRuntime/Kernels/Conv/Conv2DGemm.h"

#include "TarselRuntime/Support/KernelError.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace ConvTests {
namespace {

struct Geometry {
  const char *what;
  int64_t n, c, h, w, cout, kh, kw;
  Conv2DParameters p;
  Layout input = Layout::dense, weight = Layout::dense, output = Layout::dense;
};

Conv2DParameters params(int64_t stride, int64_t pad, int64_t dilation, int64_t groups) {
  return Conv2DParameters{stride, stride, pad, pad, dilation, dilation, groups};
}

const std::vector<Geometry> geometries = {
    {"one tile of 1024 (32 x 32), pad 1, Mg 4", 1, 2, 32, 32, 4, 3, 3, params(1, 1, 1, 1)},
    {"two tiles, 1025 positions (25 x 41), Mg 5", 1, 1, 25, 41, 5, 1, 1, params(1, 0, 1, 1)},
    {"three tiles starting mid-row, Mg 3, 2 batches", 2, 2, 40, 60, 3, 3, 2, params(1, 0, 1, 1)},
    {"Mg 1", 1, 3, 9, 10, 1, 3, 3, params(1, 1, 1, 1)},
    {"Mg 8, groups 2", 1, 4, 8, 7, 16, 3, 3, params(1, 1, 1, 2)},
    {"Mg 3, groups 3", 2, 6, 7, 9, 9, 2, 3, params(1, 0, 1, 3)},
    {"stride 2, dilation 2, pad 1", 1, 3, 13, 14, 5, 3, 3, params(2, 1, 2, 1)},
    {"negative padding", 1, 2, 10, 11, 4, 3, 3, params(1, -1, 1, 1)},
    {"stride 3 wider than the kernel", 1, 2, 17, 19, 4, 2, 2, params(3, 2, 1, 1)},
    {"strided input and output, channels-last weight", 2, 4, 9, 8, 6, 3, 3, params(1, 1, 1, 2), Layout::paddedRows,
     Layout::channelsLast, Layout::paddedRows},
    {"channels-last input, padded weight rows", 1, 3, 12, 12, 5, 3, 3, params(2, 1, 1, 1), Layout::channelsLast,
     Layout::paddedRows, Layout::channelsLast},
};

template <class E> struct ElementInfo;
template <> struct ElementInfo<TarselNumerics::Float8E5M2> { static constexpr ScalarType type = ScalarType::float8e5m2; };
template <> struct ElementInfo<TarselNumerics::Float8E4M3FN> { static constexpr ScalarType type = ScalarType::float8e4m3fn; };
template <> struct ElementInfo<_Float16> { static constexpr ScalarType type = ScalarType::float16; };
template <> struct ElementInfo<float> { static constexpr ScalarType type = ScalarType::float32; };
template <> struct ElementInfo<double> { static constexpr ScalarType type = ScalarType::float64; };
template <> struct ElementInfo<BFloat16> { static constexpr ScalarType type = ScalarType::bfloat16; };
template <> struct ElementInfo<Complex<_Float16>> { static constexpr ScalarType type = ScalarType::cfloat16; };
template <> struct ElementInfo<Complex<float>> { static constexpr ScalarType type = ScalarType::cfloat32; };

// Element types wrapped in a class, as the test framework names its type
// parameters through typeid, which _Float16 lacks.
template <class E> struct Element {
  using type = E;
};
struct ElementName {
  template <class T> static std::string GetName(int) { return std::string(TarselNumerics::name(ElementInfo<typename T::type>::type)); }
};

template <class E> class Conv2DComputeTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<Element<TarselNumerics::Float8E5M2>, Element<TarselNumerics::Float8E4M3FN>,
                                      Element<_Float16>, Element<float>, Element<double>, Element<BFloat16>,
                                      Element<Complex<_Float16>>, Element<Complex<float>>>;
TYPED_TEST_SUITE(Conv2DComputeTest, ElementTypes, ElementName);

TYPED_TEST(Conv2DComputeTest, BothComputesEqualThePlainLoop) {
  using E = typename TypeParam::type;
  const ScalarType type = ElementInfo<E>::type;
  unsigned seed = 1;
  for (const Geometry &g : geometries) {
    SCOPED_TRACE(g.what);
    const int64_t oh = *TarselRuntime::Conv::convolutionOutputExtent(g.h, g.kh, g.p.strideH, g.p.padH, g.p.dilationH);
    const int64_t ow = *TarselRuntime::Conv::convolutionOutputExtent(g.w, g.kw, g.p.strideW, g.p.padW, g.p.dilationW);
    TestArray<E> input({g.n, g.c, g.h, g.w}, g.input), weight({g.cout, g.c / g.p.groupCount, g.kh, g.kw}, g.weight);
    input.fillRandom(seed++);
    weight.fillRandom(seed++);
    const std::vector<int64_t> outShape{g.n, g.cout, oh, ow};
    TestArray<E> viaGemm(outShape, g.output), viaDirect(outShape, g.output), expectedDirect(outShape, Layout::dense),
        expectedGemm(outShape, Layout::dense);
    TarselRuntime::Conv::conv2dGEMM(input.view(type), weight.view(type), g.p, viaGemm.mutableView(type));
    TarselRuntime::Conv::conv2dDirect(input.view(type), weight.view(type), g.p, viaDirect.mutableView(type));
    naiveConv2D(input, weight, g.p, expectedDirect, HalfComplex::roundEachStep);
    naiveConv2D(input, weight, g.p, expectedGemm, HalfComplex::roundOnce);
    EXPECT_EQ(viaDirect.elementBits(), expectedDirect.elementBits());
    EXPECT_EQ(viaGemm.elementBits(), expectedGemm.elementBits());
    if (type == ScalarType::cfloat32) {
      EXPECT_EQ(expectedDirect.elementBits(), expectedGemm.elementBits());
    }
  }
}

// Bytes of a strided output that lie between its elements stay as they
// were: the computes write the output's elements and nothing else.
TYPED_TEST(Conv2DComputeTest, StridedOutputGapsAreUntouched) {
  using E = typename TypeParam::type;
  const ScalarType type = ElementInfo<E>::type;
  const Conv2DParameters p = params(1, 1, 1, 1);
  TestArray<E> input({1, 2, 6, 5}, Layout::dense), weight({3, 2, 3, 3}, Layout::dense);
  input.fillRandom(7);
  weight.fillRandom(8);
  for (auto compute : {&TarselRuntime::Conv::conv2dGEMM, &TarselRuntime::Conv::conv2dDirect}) {
    TestArray<E> out({1, 3, 6, 5}, Layout::paddedRows);
    compute(input.view(type), weight.view(type), p, out.mutableView(type));
    std::vector<bool> isElement(out.bytes.size(), false);
    out.forEachIndex([&](int64_t a, int64_t b, int64_t c, int64_t d) {
      for (std::size_t i = 0; i < sizeof(E); ++i)
        isElement[std::size_t(out.offsetOf(a, b, c, d)) + i] = true;
    });
    for (std::size_t i = 0; i < out.bytes.size(); ++i)
      if (!isElement[i]) {
        ASSERT_EQ(out.bytes[i], std::byte{0x5A}) << "byte " << i;
      }
  }
}

TEST(Conv2DCompute, ProductsOfNegativeZeroSumToPositiveZero) {
  TestArray<float> input({1, 1, 2, 2}, Layout::dense), weight({2, 1, 2, 2}, Layout::dense);
  input.forEachIndex([&](int64_t a, int64_t b, int64_t c, int64_t d) { input.set(a, b, c, d, -0.0f); });
  weight.forEachIndex([&](int64_t a, int64_t b, int64_t c, int64_t d) { weight.set(a, b, c, d, 1.0f); });
  for (auto compute : {&TarselRuntime::Conv::conv2dGEMM, &TarselRuntime::Conv::conv2dDirect}) {
    TestArray<float> out({1, 2, 1, 1}, Layout::dense);
    compute(input.view(ScalarType::float32), weight.view(ScalarType::float32), params(1, 0, 1, 1),
            out.mutableView(ScalarType::float32));
    EXPECT_FALSE(std::signbit(out.at(0, 0, 0, 0)));
    EXPECT_FALSE(std::signbit(out.at(0, 1, 0, 0)));
  }
}

// In double precision 16777216 + 1 − 16777216 is 1; a single-precision
// running sum would lose the 1.
TEST(Conv2DCompute, Float32SumsInDoublePrecision) {
  TestArray<float> input({1, 1, 1, 3}, Layout::dense), weight({1, 1, 1, 3}, Layout::dense);
  const float taps[] = {16777216.0f, 1.0f, -16777216.0f};
  for (int64_t i = 0; i < 3; ++i) {
    input.set(0, 0, 0, i, taps[i]);
    weight.set(0, 0, 0, i, 1.0f);
  }
  for (auto compute : {&TarselRuntime::Conv::conv2dGEMM, &TarselRuntime::Conv::conv2dDirect}) {
    TestArray<float> out({1, 1, 1, 1}, Layout::dense);
    compute(input.view(ScalarType::float32), weight.view(ScalarType::float32), params(1, 0, 1, 1),
            out.mutableView(ScalarType::float32));
    EXPECT_EQ(out.at(0, 0, 0, 0), 1.0f);
  }
}

// The narrowing of the narrow types at the store, on the sum of two taps
// (inputs a and b, weights 1): bfloat16 ties go to the even neighbour,
// float8e4m3fn overflows to NaN with the sum's sign, float8e5m2 to infinity.
template <class E> std::vector<uint16_t> storedSum(float a, float b) {
  const ScalarType type = ElementInfo<E>::type;
  TestArray<E> input({1, 1, 1, 2}, Layout::dense), weight({1, 1, 1, 2}, Layout::dense);
  input.set(0, 0, 0, 0, E(a));
  input.set(0, 0, 0, 1, E(b));
  weight.set(0, 0, 0, 0, E(1.0f));
  weight.set(0, 0, 0, 1, E(1.0f));
  std::vector<uint16_t> stored;
  for (auto compute : {&TarselRuntime::Conv::conv2dGEMM, &TarselRuntime::Conv::conv2dDirect}) {
    TestArray<E> out({1, 1, 1, 1}, Layout::dense);
    compute(input.view(type), weight.view(type), params(1, 0, 1, 1), out.mutableView(type));
    uint16_t bits = 0;
    std::memcpy(&bits, out.bytes.data(), sizeof(E));
    stored.push_back(bits);
  }
  return stored;
}

TEST(Conv2DCompute, NarrowingAtTheStore) {
  using TarselNumerics::Float8E4M3FN;
  using TarselNumerics::Float8E5M2;
  const float eighth = 0.00390625f; // 2^-8: half a unit in the last place of bfloat16 at 1
  EXPECT_EQ(storedSum<BFloat16>(1.0f, eighth), (std::vector<uint16_t>{0x3F80, 0x3F80}));
  EXPECT_EQ(storedSum<BFloat16>(1.0078125f, eighth), (std::vector<uint16_t>{0x3F82, 0x3F82}));
  EXPECT_EQ(storedSum<Float8E4M3FN>(448.0f, 448.0f), (std::vector<uint16_t>{0x7F, 0x7F}));
  EXPECT_EQ(storedSum<Float8E4M3FN>(-448.0f, -448.0f), (std::vector<uint16_t>{0xFF, 0xFF}));
  EXPECT_EQ(storedSum<Float8E5M2>(57344.0f, 57344.0f), (std::vector<uint16_t>{0x7C, 0x7C}));
  EXPECT_EQ(storedSum<Float8E5M2>(-57344.0f, -57344.0f), (std::vector<uint16_t>{0xFC, 0xFC}));
}

// An empty batch writes nothing; an element type without a compute is
// refused before anything is written.
TEST(Conv2DCompute, EmptyBatchAndUnsupportedTypes) {
  TestArray<float> input({0, 1, 4, 4}, Layout::dense), weight({2, 1, 3, 3}, Layout::dense);
  TestArray<float> out({0, 2, 2, 2}, Layout::dense);
  const std::vector<std::byte> before = out.bytes;
  TarselRuntime::Conv::conv2dGEMM(input.view(ScalarType::float32), weight.view(ScalarType::float32),
                                  params(1, 0, 1, 1), out.mutableView(ScalarType::float32));
  EXPECT_EQ(out.bytes, before);
  for (const ScalarType type : {ScalarType::int8, ScalarType::float8e8m0fn, ScalarType::cfloat64, ScalarType::bool_}) {
    const int64_t bytes = TarselNumerics::byteCount(type);
    std::vector<std::byte> in(std::size_t(16 * bytes)), w(std::size_t(9 * bytes)), o(std::size_t(4 * bytes), std::byte{7});
    const int64_t inShape[] = {1, 1, 4, 4}, wShape[] = {1, 1, 3, 3}, oShape[] = {1, 1, 2, 2};
    const TarselRuntime::NDArrayRawView inView(in, 0, type, inShape), wView(w, 0, type, wShape);
    const TarselRuntime::NDArrayMutableRawView oView(o, 0, type, oShape);
    for (auto compute : {&TarselRuntime::Conv::conv2dGEMM, &TarselRuntime::Conv::conv2dDirect}) {
      try {
        compute(inView, wView, params(1, 0, 1, 1), oView);
        ADD_FAILURE() << "no error for " << TarselNumerics::name(type);
      } catch (const TarselRuntime::KernelError &error) {
        EXPECT_EQ(error, TarselRuntime::KernelError::unsupportedType("tarsel.conv2d", type)) << error.what();
      }
      EXPECT_EQ(o, std::vector<std::byte>(o.size(), std::byte{7}));
    }
  }
}

} // namespace
} // namespace ConvTests
