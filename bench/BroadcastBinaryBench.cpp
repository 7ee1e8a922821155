// The broadcast-driver binary family against memcpy of one operand's bytes,
// alternating within each iteration so that load changes on the machine
// affect both alike; `ratio` is kernel time over memcpy time.
//
// - int32 add of two dense arrays of 16M elements (one flat run);
// - int8 mul of 16M elements by one repeated value (broadcast rows);
// - int16 minimum of [4096, 4096] with [4096] (contiguous rows);
// - int32 add of [4096, 4096] with a transposed [4096, 4096] (general walk),
//   for scale.
// - float32 and bfloat16 add and float16 mul of two dense arrays of 16M
//   elements (one flat run), on ordinary normal values.
// - float32 and float64 add of [4096, 4096] with [4096] (contiguous rows),
//   with [4096, 1] (broadcast rows) and with one value; bfloat16 add and
//   float16 mul with [4096]; float32 divide and pow with [4096].
// The argument is the worker count (1: one thread; 0: the process pool); the
// memcpy always runs on one thread.
//
// int32 floor_divide of 16M elements by one value and by a dense array is
// measured beside a plain loop of the same floored divisions on one thread
// (`ratio` is kernel time over loop time).

#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoops.h"
#include "bench/BenchWorkers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

using namespace TarselRuntime;
using namespace TarselRuntime::BroadcastBinary;

namespace {

constexpr int64_t side = 4096;
constexpr int64_t elements = side * side;

std::vector<std::byte> filled(int64_t bytes) {
  std::vector<std::byte> values(static_cast<std::size_t>(bytes));
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = std::byte(i * 7 % 251);
  return values;
}

/// Floating operands: normal values between 1 and 250, so no subnormal or
/// NaN slows the arithmetic down.
template <class T> std::vector<std::byte> filledFloating(int64_t bytes) {
  std::vector<std::byte> values(static_cast<std::size_t>(bytes));
  for (std::size_t i = 0; i < values.size() / sizeof(T); ++i) {
    const T value = static_cast<T>(1.0f + static_cast<float>(i % 997) * 0.25f);
    std::memcpy(values.data() + i * sizeof(T), &value, sizeof(T));
  }
  return values;
}

template <class T> std::vector<std::byte> operandBytes(int64_t bytes) {
  if constexpr (std::is_integral_v<T>)
    return filled(bytes);
  else
    return filledFloating<T>(bytes);
}

BinaryLoop loopOf(BinaryOp op, ScalarType type) {
  if (const BinaryLoop loop = integerBinaryLoop(op, type))
    return loop;
  return floatingBinaryLoop(op, type);
}

struct Operand {
  std::vector<int64_t> shape;
  std::vector<int64_t> strides = {};
};

template <class T>
void versusMemcpy(benchmark::State &state, const char *kernelName, BinaryOp op, ScalarType type, const Operand &a,
                  const Operand &b) {
  const TarselBench::Workers workers(state);
  const int64_t bytes = elements * static_cast<int64_t>(sizeof(T));
  auto count = [](const Operand &o) {
    int64_t n = 1;
    for (int64_t e : o.shape)
      n *= e;
    return n * static_cast<int64_t>(sizeof(T));
  };
  const std::vector<std::byte> x = operandBytes<T>(count(a)), y = operandBytes<T>(count(b));
  std::vector<std::byte> out(static_cast<std::size_t>(bytes)), copy(static_cast<std::size_t>(bytes));
  const int64_t outShape[] = {side, side};
  const NDArrayRawView first(x, 0, type, a.shape, a.strides);
  const NDArrayRawView second(y, 0, type, b.shape, b.strides);
  const NDArrayMutableRawView output(out, 0, type, outShape);
  const BinaryLoop loop = loopOf(op, type);
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> copyTime{0}, kernelTime{0};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::memcpy(copy.data(), x.data(), static_cast<std::size_t>(std::min<int64_t>(bytes, count(a))));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    loop(kernelName, first, second, output);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    copyTime += t1 - t0;
    kernelTime += t2 - t1;
  }
  state.counters["ratio"] = kernelTime.count() / copyTime.count();
}

void BM_Int32AddDenseOverMemcpy(benchmark::State &state) {
  versusMemcpy<int32_t>(state, "tarsel.add", BinaryOp::add, ScalarType::int32, {{side, side}}, {{side, side}});
}

void BM_Int8MulByScalarOverMemcpy(benchmark::State &state) {
  versusMemcpy<int8_t>(state, "tarsel.mul", BinaryOp::mul, ScalarType::int8, {{side, side}}, {{}});
}

void BM_Int16MinimumRowsOverMemcpy(benchmark::State &state) {
  versusMemcpy<int16_t>(state, "tarsel.minimum", BinaryOp::minimum, ScalarType::int16, {{side, side}}, {{side}});
}

void BM_Int32AddTransposedOverMemcpy(benchmark::State &state) {
  versusMemcpy<int32_t>(state, "tarsel.add", BinaryOp::add, ScalarType::int32, {{side, side}, {1, side}},
                        {{side, side}});
}

void BM_Float32AddDenseOverMemcpy(benchmark::State &state) {
  versusMemcpy<float>(state, "tarsel.add", BinaryOp::add, ScalarType::float32, {{side, side}}, {{side, side}});
}

void BM_BFloat16AddDenseOverMemcpy(benchmark::State &state) {
  versusMemcpy<BFloat16>(state, "tarsel.add", BinaryOp::add, ScalarType::bfloat16, {{side, side}}, {{side, side}});
}

void BM_Float16MulDenseOverMemcpy(benchmark::State &state) {
  versusMemcpy<_Float16>(state, "tarsel.mul", BinaryOp::mul, ScalarType::float16, {{side, side}}, {{side, side}});
}

template <class T> void rowsOverMemcpy(benchmark::State &state, const char *kernelName, BinaryOp op, ScalarType type,
                                       const Operand &second) {
  versusMemcpy<T>(state, kernelName, op, type, {{side, side}}, second);
}

void BM_Float32AddContiguousRowsOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<float>(state, "tarsel.add", BinaryOp::add, ScalarType::float32, {{side}});
}
void BM_Float32AddBroadcastRowsOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<float>(state, "tarsel.add", BinaryOp::add, ScalarType::float32, {{side, 1}});
}
void BM_Float32AddOneValueOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<float>(state, "tarsel.add", BinaryOp::add, ScalarType::float32, {{}});
}
void BM_Float64AddContiguousRowsOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<double>(state, "tarsel.add", BinaryOp::add, ScalarType::float64, {{side}});
}
void BM_Float64AddBroadcastRowsOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<double>(state, "tarsel.add", BinaryOp::add, ScalarType::float64, {{side, 1}});
}
void BM_Float64AddOneValueOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<double>(state, "tarsel.add", BinaryOp::add, ScalarType::float64, {{}});
}
void BM_BFloat16AddContiguousRowsOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<BFloat16>(state, "tarsel.add", BinaryOp::add, ScalarType::bfloat16, {{side}});
}
void BM_Float16MulContiguousRowsOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<_Float16>(state, "tarsel.mul", BinaryOp::mul, ScalarType::float16, {{side}});
}
void BM_Float32DivideContiguousRowsOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<float>(state, "tarsel.divide", BinaryOp::divide, ScalarType::float32, {{side}});
}
void BM_Float32PowContiguousRowsOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<float>(state, "tarsel.pow", BinaryOp::pow, ScalarType::float32, {{side}});
}
void BM_Float8E4M3FNMulContiguousRowsOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<Float8E4M3FN>(state, "tarsel.mul", BinaryOp::mul, ScalarType::float8e4m3fn, {{side}});
}
void BM_Float8E5M2AddBroadcastRowsOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<Float8E5M2>(state, "tarsel.add", BinaryOp::add, ScalarType::float8e5m2, {{side, 1}});
}
void BM_Float8E5M2MaximumOneValueOverMemcpy(benchmark::State &state) {
  rowsOverMemcpy<Float8E5M2>(state, "tarsel.maximum", BinaryOp::maximum, ScalarType::float8e5m2, {{}});
}

/// The plain loop: floored quotients of nonzero divisors, one at a time.
void plainFloorDivide(const int32_t *a, const int32_t *b, int32_t *out, int64_t n, int64_t bStep) {
  for (int64_t i = 0; i < n; ++i) {
    const int32_t x = a[i], y = b[i * bStep];
    const int32_t q = x / y;
    out[i] = (x % y != 0 && ((x < 0) != (y < 0))) ? q - 1 : q;
  }
}

void floorDivideVersusPlainLoop(benchmark::State &state, bool repeatedDivisor) {
  const TarselBench::Workers workers(state);
  std::vector<int32_t> a(static_cast<std::size_t>(elements)), b(repeatedDivisor ? 1 : a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    a[i] = static_cast<int32_t>(i * 2654435761u) >> 3;
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<int32_t>(i % 97) - 48 == 0 ? 7 : static_cast<int32_t>(i % 97) - 48;
  std::vector<int32_t> out(a.size()), plain(a.size());
  const int64_t shape[] = {elements};
  const int64_t one[] = {1};
  const auto bytesOf = [](auto &v) {
    return std::span<std::byte>(reinterpret_cast<std::byte *>(v.data()), v.size() * sizeof(v[0]));
  };
  const NDArrayRawView first(bytesOf(a), 0, ScalarType::int32, shape);
  const NDArrayRawView second(bytesOf(b), 0, ScalarType::int32, repeatedDivisor ? std::span<const int64_t>(one)
                                                                                : std::span<const int64_t>(shape));
  const NDArrayMutableRawView output(bytesOf(out), 0, ScalarType::int32, shape);
  const BinaryLoop loop = integerBinaryLoop(BinaryOp::floorDivide, ScalarType::int32);
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> plainTime{0}, kernelTime{0};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    plainFloorDivide(a.data(), b.data(), plain.data(), elements, repeatedDivisor ? 0 : 1);
    benchmark::DoNotOptimize(plain.data());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    loop("tarsel.floor_divide", first, second, output);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    plainTime += t1 - t0;
    kernelTime += t2 - t1;
  }
  if (out != plain)
    state.SkipWithError("the kernel and the plain loop disagree");
  state.counters["ratio"] = kernelTime.count() / plainTime.count();
}

void BM_Int32FloorDivideByScalarOverPlainLoop(benchmark::State &state) { floorDivideVersusPlainLoop(state, true); }
void BM_Int32FloorDivideDenseOverPlainLoop(benchmark::State &state) { floorDivideVersusPlainLoop(state, false); }

} // namespace

BENCHMARK(BM_Int32FloorDivideByScalarOverPlainLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Int32FloorDivideDenseOverPlainLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Int32AddDenseOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Int8MulByScalarOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Int16MinimumRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float32AddDenseOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BFloat16AddDenseOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float16MulDenseOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float32AddContiguousRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float32AddBroadcastRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float32AddOneValueOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float64AddContiguousRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float64AddBroadcastRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float64AddOneValueOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BFloat16AddContiguousRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float16MulContiguousRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float32DivideContiguousRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float32PowContiguousRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float8E4M3FNMulContiguousRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float8E5M2AddBroadcastRowsOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Float8E5M2MaximumOneValueOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Int32AddTransposedOverMemcpy)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
