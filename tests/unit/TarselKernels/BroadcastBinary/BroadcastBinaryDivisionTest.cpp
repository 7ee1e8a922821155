// Integer divide, floor_divide, modulo and pow of the broadcast-driver
// binary family: a reference computed here in 128-bit arithmetic on every
// layout, the named values of each rule, and the refusal of a zero divisor
// and of the signed minimum divided by −1 on every path.

#include "tests/unit/TarselKernels/BroadcastBinary/BroadcastBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace BroadcastBinaryTests;

/// The reference rules. Division runs on exact 128-bit values; the power
/// multiplies `exponent` times, reduced modulo 2^128 and then to T.
template <class T> T reference(const std::string &op, T x, T y) {
  const __int128 a = x, b = y;
  if (op == "divide")
    return static_cast<T>(a / b);
  if (op == "modulo")
    return static_cast<T>(a - b * (a / b));
  if (op == "floor_divide") {
    __int128 q = a / b;
    if (q * b != a && ((a < 0) != (b < 0)))
      q -= 1;
    return static_cast<T>(q);
  }
  if (op == "pow") {
    if (b < 0)
      return T(0);
    unsigned __int128 power = 1;
    for (__int128 i = 0; i < b; ++i)
      power *= static_cast<unsigned __int128>(a);
    return static_cast<T>(power);
  }
  ADD_FAILURE() << "no reference for " << op;
  return T{};
}

/// Keeps random divisors away from 0 and −1, and exponents small (−3 … 66,
/// so every width's wrap-around is reached).
template <class T> T divisorOf(T y) {
  if (y == 0)
    return T(3);
  if constexpr (std::is_signed_v<T>)
    if (y == T(-1))
      return T(5);
  return y;
}
template <class T> T exponentOf(T y) {
  const int value = int(static_cast<uint8_t>(y) % 70);
  return static_cast<T>(std::is_signed_v<T> ? value - 3 : value);
}

template <class T> void checkLayouts(ScalarType type) {
  for (const std::string op : {"divide", "floor_divide", "modulo"})
    checkEveryLayout<T>("tarsel." + op, type, [&](T x, T y) { return reference(op, x, y); }, &divisorOf<T>);
  checkEveryLayout<T>("tarsel.pow", type, [&](T x, T y) { return reference<T>("pow", x, y); }, &exponentOf<T>);
}

TEST(BroadcastBinaryDivision, EveryOpTypeAndLayoutMatchesTheReference) {
  forEachIntegerType([]<class T>(ScalarType type) { checkLayouts<T>(type); });
}

template <class T> std::vector<T> call(const std::string &op, ScalarType type, const std::vector<T> &a,
                                       std::vector<int64_t> aShape, const std::vector<T> &b,
                                       std::vector<int64_t> bShape, std::vector<int64_t> outShape) {
  Bytes x(a.size() * sizeof(T)), y(b.size() * sizeof(T)), out(std::size_t(elementCount(outShape)) * sizeof(T));
  std::memcpy(x.data(), a.data(), x.size());
  std::memcpy(y.data(), b.data(), y.size());
  run(op, {arrayOver(x, type, aShape), arrayOver(y, type, bShape)}, arrayOver(out, type, outShape));
  return valuesIn<T>(out);
}

TEST(BroadcastBinaryDivision, NamedValues) {
  using I8 = std::vector<int8_t>;
  EXPECT_EQ(call<int8_t>("tarsel.divide", ScalarType::int8, {-7, 7}, {2}, {2, -2}, {2}, {2}), (I8{-3, -3}));
  EXPECT_EQ(call<int8_t>("tarsel.floor_divide", ScalarType::int8, {-7, 7, -7}, {3}, {2, -2, -2}, {3}, {3}),
            (I8{-4, -4, 3}));
  EXPECT_EQ(call<int8_t>("tarsel.modulo", ScalarType::int8, {-7, 7, -7}, {3}, {2, -2, -2}, {3}, {3}),
            (I8{-1, 1, -1}));
  EXPECT_EQ(call<uint8_t>("tarsel.floor_divide", ScalarType::uint8, {7}, {1}, {2}, {1}, {1}),
            (std::vector<uint8_t>{3}));
  EXPECT_EQ(call<uint8_t>("tarsel.modulo", ScalarType::uint8, {7}, {1}, {3}, {1}, {1}), (std::vector<uint8_t>{1}));
  // A dividend [2, 1] of 10 and −10 modulo a divisor [8] of 1 … 8.
  EXPECT_EQ(call<int32_t>("tarsel.modulo", ScalarType::int32, {10, -10}, {2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}, {8}, {2, 8}),
            (std::vector<int32_t>{0, 0, 1, 2, 0, 4, 3, 2, 0, 0, -1, -2, 0, -4, -3, -2}));
  // A repeated dividend −128 over a row of divisors.
  EXPECT_EQ(call<int8_t>("tarsel.floor_divide", ScalarType::int8, {-128}, {1}, {1, 2, 3, 4, 5, 6, 7, 8}, {8}, {8}),
            (I8{-128, -64, -43, -32, -26, -22, -19, -16}));
  EXPECT_EQ(
      call<int8_t>("tarsel.floor_divide", ScalarType::int8, {-128}, {1}, {-3, -5, -7, -9, 3, 5, 7, 9}, {8}, {8}),
      (I8{42, 25, 18, 14, -43, -26, -19, -15}));
  // The unsigned divide is the unsigned floor_divide.
  EXPECT_EQ(call<uint16_t>("tarsel.divide", ScalarType::uint16, {65535, 7}, {2}, {2, 7}, {2}, {2}),
            (std::vector<uint16_t>{32767, 1}));
}

TEST(BroadcastBinaryDivision, PowerWrapsOnEveryPath) {
  EXPECT_EQ(call<uint8_t>("tarsel.pow", ScalarType::uint8, {3, 3, 3, 2}, {4}, {255, 6, 5, 8}, {4}, {4}),
            (std::vector<uint8_t>{171, 217, 243, 0}));
  EXPECT_EQ(call<int8_t>("tarsel.pow", ScalarType::int8, {2, 3, -2, 0, 2, 1, -1}, {7}, {7, 5, 3, 0, -1, -1, -1},
                         {7}, {7}),
            (std::vector<int8_t>{-128, -13, -8, 1, 0, 0, 0}));
  EXPECT_EQ(call<int16_t>("tarsel.pow", ScalarType::int16, {2, 10}, {2}, {15, 5}, {2}, {2}),
            (std::vector<int16_t>{-32768, -31072}));
  // A repeated base −1 against a row of exponents (row loop, 8 wide).
  EXPECT_EQ(call<int8_t>("tarsel.pow", ScalarType::int8, {-1}, {1}, {-2, -1, 0, 1, 2, 3, -3, 4}, {8}, {8}),
            (std::vector<int8_t>{0, 0, 1, -1, 1, -1, 0, 1}));
  // [1, −1, 2] to the power −1: 0 on the general walk ([3]) and on the row
  // loop ([8]) alike.
  EXPECT_EQ(call<int32_t>("tarsel.pow", ScalarType::int32, {1, -1, 2}, {3}, {-1}, {1}, {3}),
            (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(call<int32_t>("tarsel.pow", ScalarType::int32, {1, -1, 2, 1, -1, 2, 1, -1}, {8}, {-1}, {1}, {8}),
            std::vector<int32_t>(8, 0));
  // 3^34 exceeds 2^53: the exact odd value, on both paths.
  uint64_t exact = 1;
  for (int i = 0; i < 34; ++i)
    exact *= 3;
  for (int64_t n : {3, 8}) {
    const std::vector<uint64_t> result =
        call<uint64_t>("tarsel.pow", ScalarType::uint64, std::vector<uint64_t>(std::size_t(n), 3), {n}, {34}, {1}, {n});
    EXPECT_EQ(result, std::vector<uint64_t>(std::size_t(n), exact)) << n;
    EXPECT_EQ(result[0] % 2, 1u);
  }
}

/// A layout in which a pair without a result appears: a dense run, rows of a
/// repeated divisor or dividend, contiguous rows, the general walk, and the
/// element-at-a-time walk of an overlapping output.
struct FaultPath {
  const char *what;
  std::vector<int64_t> aShape, bShape, outShape;
  bool overlapping = false;
};

const std::vector<FaultPath> faultPaths = {
    {"one flat run", {16}, {16}, {16}},
    {"repeated divisor", {2, 8}, {2, 1}, {2, 8}},
    {"repeated dividend", {2, 1}, {2, 8}, {2, 8}},
    {"contiguous rows", {2, 8}, {8}, {2, 8}},
    {"general walk", {3, 5}, {3, 5}, {3, 5}},
    {"rank 0", {}, {}, {}},
    {"overlapping output", {9}, {9}, {9}, true},
};

/// Every element of the dividend is 12 and every divisor 3, except that the
/// first element of each holds the given pair. An overlapping output starts
/// one element into the dividend's block, which has one more element.
template <class T>
std::string faultText(const std::string &op, ScalarType type, const FaultPath &path, T dividend, T divisor) {
  const auto filled = [&](const std::vector<int64_t> &shape, T value, T first) {
    std::vector<T> values(std::size_t(elementCount(shape) + (path.overlapping ? 1 : 0)), value);
    values.front() = first;
    Bytes bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
  };
  Bytes a = filled(path.aShape, T(12), dividend), b = filled(path.bShape, T(3), divisor);
  Bytes out(std::size_t(elementCount(path.outShape)) * sizeof(T));
  const SharedNDArray aArray = arrayOver(a, type, path.aShape);
  const SharedNDArray output =
      path.overlapping ? arrayOver(a, type, path.outShape, {}, int64_t(sizeof(T))) : arrayOver(out, type, path.outShape);
  return kernelErrorDescription(op, [&] { run(op, {aArray, arrayOver(b, type, path.bShape)}, output); });
}

template <class T> void checkFaults(ScalarType type) {
  SCOPED_TRACE(TarselNumerics::name(type));
  for (const std::string op : {"tarsel.divide", "tarsel.floor_divide", "tarsel.modulo"})
    for (const FaultPath &path : faultPaths) {
      SCOPED_TRACE(op + ": " + path.what);
      EXPECT_EQ(faultText<T>(op, type, path, T(5), T(0)),
                "Kernel " + op + " invoked with invalid parameters. Integer division by zero.");
      if constexpr (std::is_signed_v<T>)
        EXPECT_EQ(faultText<T>(op, type, path, std::numeric_limits<T>::min(), T(-1)),
                  "Kernel " + op + " invoked with invalid parameters. Integer division overflow.");
    }
}

TEST(BroadcastBinaryDivision, ZeroDivisorsAndOverflowAreKernelErrorsOnEveryPath) {
  forEachIntegerType([]<class T>(ScalarType type) { checkFaults<T>(type); });
}

TEST(BroadcastBinaryDivision, AFaultFoundByAnyWorkerIsReported) {
  // One zero divisor at the end of a long run split among workers.
  forEachWorkerCount([](std::size_t workers) {
    std::vector<int32_t> divisors(300000, 7);
    divisors.back() = 0;
    Bytes a = randomBytes(divisors.size() * 4, 9), b(divisors.size() * 4), out(divisors.size() * 4);
    std::memcpy(b.data(), divisors.data(), b.size());
    EXPECT_EQ(kernelRefusal("tarsel.floor_divide",
                            [&] {
                              run("tarsel.floor_divide",
                                  {arrayOver(a, ScalarType::int32, {300000}), arrayOver(b, ScalarType::int32, {300000})},
                                  arrayOver(out, ScalarType::int32, {300000}));
                            }),
              "Integer division by zero.")
        << workers;
  });
}

} // namespace
