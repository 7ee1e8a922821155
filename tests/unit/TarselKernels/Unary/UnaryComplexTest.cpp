// The ten unary ops with complex loops, on cfloat16, cfloat32 and cfloat64
// in both modes: the real-arithmetic formulas in double precision, each part
// rounded once, against a reference written here, then the edge values the
// formulas pin down.

#include "tests/unit/TarselKernels/Unary/UnaryTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace UnaryTests;

using Parts = std::pair<double, double>;

// --- The reference -------------------------------------------------------------

Parts sigmoidParts(double a, double b) {
  const double e = std::exp(-a);
  const double p = e * std::cos(-b) + 1.0;
  const double q = e * std::sin(-b);
  const double d = q * q + p * p;
  return {p / d, -q / d};
}

Parts referenceFormula(const std::string &op, double a, double b) {
  static const std::map<std::string, std::function<Parts(double, double)>> formulas = {
      {"tarsel.sinh", [](double x, double y) { return Parts{std::sinh(x) * std::cos(y), std::cosh(x) * std::sin(y)}; }},
      {"tarsel.sin", [](double x, double y) { return Parts{std::sin(x) * std::cosh(y), std::cos(x) * std::sinh(y)}; }},
      {"tarsel.cosh", [](double x, double y) { return Parts{std::cosh(x) * std::cos(y), std::sinh(x) * std::sin(y)}; }},
      {"tarsel.cos", [](double x, double y) { return Parts{std::cos(x) * std::cosh(y), -std::sin(x) * std::sinh(y)}; }},
      {"tarsel.tanh",
       [](double x, double y) {
         const double d = std::cosh(2 * x) + std::cos(2 * y);
         return Parts{std::sinh(2 * x) / d, std::sin(2 * y) / d};
       }},
      {"tarsel.tan",
       [](double x, double y) {
         const double d = std::cos(2 * x) + std::cosh(2 * y);
         return Parts{std::sin(2 * x) / d, std::sinh(2 * y) / d};
       }},
      {"tarsel.exp", [](double x, double y) { return Parts{std::exp(x) * std::cos(y), std::exp(x) * std::sin(y)}; }},
      {"tarsel.log", [](double x, double y) { return Parts{0.5 * std::log(y * y + x * x), std::atan2(y, x)}; }},
      {"tarsel.sigmoid", sigmoidParts},
      {"tarsel.silu",
       [](double x, double y) {
         const auto [u, v] = sigmoidParts(x, y);
         return Parts{u * x - v * y, u * y + v * x};
       }},
  };
  return formulas.at(op)(a, b);
}

/// A double rounded once to float16: the nearest of the neighbours of the
/// single-precision detour (which can be off by one step), ties to the even
/// pattern; 65520 and more overflow to infinity.
uint16_t halfFromDouble(double x) {
  if (std::isnan(x))
    return halfFromFloat(float(x));
  const uint16_t sign = std::signbit(x) ? 0x8000 : 0;
  const double magnitude = std::fabs(x);
  if (magnitude >= 65520.0)
    return sign | 0x7C00;
  const int start = std::min(halfFromFloat(float(magnitude)) & 0x7FFF, 0x7BFF);
  int best = start;
  for (int p = std::max(start - 1, 0); p <= std::min(start + 1, 0x7BFF); ++p) {
    const double distance = std::fabs(double(halfToFloat(uint16_t(p))) - magnitude);
    const double bestDistance = std::fabs(double(halfToFloat(uint16_t(best))) - magnitude);
    if (distance < bestDistance || (distance == bestDistance && p % 2 == 0))
      best = p;
  }
  return sign | uint16_t(best);
}

/// One complex type as the reference sees it: part bytes, widening of a part
/// and narrowing of a double result.
struct ComplexFormat {
  ScalarType type;
  int partBytes;
  std::function<double(uint64_t)> widen;
  std::function<uint64_t(double)> narrow;
};

const std::vector<ComplexFormat> &complexFormats() {
  static const std::vector<ComplexFormat> formats = {
      {ScalarType::cfloat16, 2, [](uint64_t b) { return double(halfToFloat(uint16_t(b))); },
       [](double x) { return uint64_t(halfFromDouble(x)); }},
      {ScalarType::cfloat32, 4, [](uint64_t b) { return double(std::bit_cast<float>(uint32_t(b))); },
       [](double x) { return uint64_t(std::bit_cast<uint32_t>(float(x))); }},
      {ScalarType::cfloat64, 8, [](uint64_t b) { return std::bit_cast<double>(b); },
       [](double x) { return std::bit_cast<uint64_t>(x); }},
  };
  return formats;
}

/// The parts of a double value in a format (narrowed by the reference).
std::vector<uint64_t> partsIn(const ComplexFormat &f, const std::vector<Parts> &values) {
  std::vector<uint64_t> out;
  for (const auto &[a, b] : values) {
    out.push_back(f.narrow(a));
    out.push_back(f.narrow(b));
  }
  return out;
}

Bytes packParts(const ComplexFormat &f, const std::vector<uint64_t> &parts) {
  Bytes bytes(parts.size() * std::size_t(f.partBytes));
  for (std::size_t i = 0; i < parts.size(); ++i)
    std::memcpy(bytes.data() + i * std::size_t(f.partBytes), &parts[i], std::size_t(f.partBytes));
  return bytes;
}

std::vector<uint64_t> unpackParts(const ComplexFormat &f, const Bytes &bytes) {
  std::vector<uint64_t> parts(bytes.size() / std::size_t(f.partBytes), 0);
  for (std::size_t i = 0; i < parts.size(); ++i)
    std::memcpy(&parts[i], bytes.data() + i * std::size_t(f.partBytes), std::size_t(f.partBytes));
  return parts;
}

/// Runs `op` on elements given by their parts and returns the result parts.
std::vector<uint64_t> runParts(const std::string &op, const ComplexFormat &f, const std::vector<uint64_t> &parts,
                               Mode mode) {
  return unpackParts(f, runDense(op, f.type, packParts(f, parts), int64_t(parts.size() / 2), mode));
}

TEST(UnaryComplexTest, EveryComplexOpMatchesTheReferenceOnEveryComplexType) {
  const double inf = std::numeric_limits<double>::infinity();
  const double points[] = {0.0, -0.0, 0.5, -1.25, 2.0, -3.0, 7.5, 12.0, -20.0, 400.0, -800.0, 1000.0, inf, -inf, NAN};
  std::vector<Parts> grid;
  for (double a : points)
    for (double b : points)
      grid.emplace_back(a, b);
  for (const ComplexFormat &f : complexFormats()) {
    const std::vector<uint64_t> input = partsIn(f, grid);
    for (const std::string &op : complexOps()) {
      std::vector<uint64_t> expected;
      for (std::size_t i = 0; i < input.size(); i += 2) {
        const auto [re, im] = referenceFormula(op, f.widen(input[i]), f.widen(input[i + 1]));
        expected.push_back(f.narrow(re));
        expected.push_back(f.narrow(im));
      }
      for (Mode mode : bothModes) {
        const std::vector<uint64_t> actual = runParts(op, f, input, mode);
        for (std::size_t i = 0; i < input.size(); ++i) {
          // Which operand's NaN a product of two NaNs carries (and so its
          // sign) is the compiler's choice: any NaN matches a NaN.
          const bool bothNaN = std::isnan(f.widen(actual[i])) && std::isnan(f.widen(expected[i]));
          if (actual[i] == expected[i] || bothNaN)
            continue;
          ADD_FAILURE() << op << " on " << TarselNumerics::name(f.type) << " (" << f.widen(input[i & ~std::size_t(1)])
                        << ", " << f.widen(input[i | 1]) << ") part " << i % 2 << ": " << f.widen(actual[i])
                        << ", expected " << f.widen(expected[i]);
          break;
        }
      }
    }
  }
}

// --- Values the formulas pin down ---------------------------------------------------

/// `op` of (a, b) on a type, in both modes, as doubles.
std::vector<Parts> results(const std::string &op, ScalarType type, const std::vector<Parts> &inputs) {
  for (const ComplexFormat &f : complexFormats())
    if (f.type == type) {
      std::vector<Parts> out;
      const std::vector<uint64_t> fast = runParts(op, f, partsIn(f, inputs), Mode::fast);
      const std::vector<uint64_t> reference = runParts(op, f, partsIn(f, inputs), Mode::reference);
      EXPECT_EQ(fast, reference);
      for (std::size_t i = 0; i < fast.size(); i += 2)
        out.emplace_back(f.widen(fast[i]), f.widen(fast[i + 1]));
      return out;
    }
  ADD_FAILURE() << "no complex format";
  return {};
}

/// Whether x matches `expected`, a NaN matching any NaN.
bool same(double x, double expected) {
  return std::isnan(expected) ? std::isnan(x) : (x == expected && std::signbit(x) == std::signbit(expected));
}

TEST(UnaryComplexTest, OverflowInsideTheFormulasIsNotTreatedSpecially) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    std::string op;
    Parts input;
    Parts expected;
  };
  const std::vector<Row> rows = {
      {"tarsel.tanh", {400, 0}, {NAN, 0}},       // ∞ / ∞
      {"tarsel.tan", {0, 400}, {0, NAN}},
      {"tarsel.exp", {800, 0}, {inf, NAN}},      // sin(0) · ∞
      {"tarsel.cosh", {1000, 0}, {inf, NAN}},
      {"tarsel.sigmoid", {-800, 0}, {NAN, NAN}}, // sin(−0) · ∞
      {"tarsel.sigmoid", {800, 0}, {1, 0}},
      {"tarsel.sigmoid", {0, 0}, {0.5, 0}},
      {"tarsel.silu", {0, 0}, {0, 0}},
      {"tarsel.log", {0, 0}, {-inf, 0}},
      {"tarsel.log", {-1, 0}, {0, std::numbers::pi}},
      {"tarsel.log", {-1, -0.0}, {0, -std::numbers::pi}},
  };
  for (const Row &row : rows) {
    const Parts actual = results(row.op, ScalarType::cfloat64, {row.input})[0];
    EXPECT_TRUE(same(actual.first, row.expected.first) && same(actual.second, row.expected.second))
        << row.op << "(" << row.input.first << ", " << row.input.second << ") = (" << actual.first << ", "
        << actual.second << ")";
  }
}

TEST(UnaryComplexTest, NarrowPartsRoundOnceFromDouble) {
  // e^12 ≈ 162754.8 is beyond float16's 65504: +∞, while sin(0) keeps 0.
  const Parts half = results("tarsel.exp", ScalarType::cfloat16, {{12, 0}})[0];
  EXPECT_EQ(half.first, std::numeric_limits<double>::infinity());
  EXPECT_TRUE(half.second == 0 && !std::signbit(half.second));
  // e rounded once to single precision.
  EXPECT_EQ(results("tarsel.exp", ScalarType::cfloat32, {{1, 0}})[0].first, double(2.7182817f));
  EXPECT_EQ(results("tarsel.log", ScalarType::cfloat32, {{-1, -0.0}})[0].second, double(-std::numbers::pi_v<float>));
}

TEST(UnaryComplexTest, Float16PartsNeverPassThroughSinglePrecision) {
  // exp(a + 0i) for every finite float16 a: the real part rounded from double
  // straight to float16. Where a detour through single precision would round
  // twice and land elsewhere, the kernel must not.
  std::vector<uint64_t> parts;
  for (uint32_t bits = 0; bits < 0x10000; ++bits)
    if ((bits & 0x7C00) != 0x7C00) {
      parts.push_back(bits);
      parts.push_back(0);
    }
  const ComplexFormat &f = complexFormats()[0];
  int detoursThatDiffer = 0;
  for (Mode mode : bothModes) {
    const std::vector<uint64_t> actual = runParts("tarsel.exp", f, parts, mode);
    for (std::size_t i = 0; i < parts.size(); i += 2) {
      const double e = std::exp(f.widen(parts[i]));
      ASSERT_EQ(actual[i], halfFromDouble(e)) << "exp(" << f.widen(parts[i]) << ")";
      if (mode == Mode::fast && halfFromFloat(float(e)) != halfFromDouble(e))
        ++detoursThatDiffer;
    }
  }
  EXPECT_GT(detoursThatDiffer, 0) << "no input tells single from double rounding";
}

} // namespace
