// Throughput of the cast kernel's dense loops on 16M elements, beside a
// plain memcpy of the same number of output bytes (the floor any
// conversion that writes its output can reach).
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Cast/CastKernel.h"
#include "TarselRuntime/Kernels/Cast/CastLoops.h"
#include "bench/BenchWorkers.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <random>
#include <vector>

namespace {

using TarselNumerics::ScalarType;

constexpr int64_t kElementCount = int64_t(1) << 24; // 16M

/// Source bytes: normally distributed values over several binades for the
/// floating-point sources (with a sprinkling of ties, overflows and tiny
/// values), uniform bytes for int8.
std::vector<std::byte> sourceBytes(ScalarType type) {
  std::vector<std::byte> bytes(std::size_t(kElementCount) * std::size_t(TarselNumerics::byteCount(type)));
  std::mt19937 random(42);
  if (type == ScalarType::float32) {
    std::normal_distribution<float> normal(0.0f, 1e6f);
    std::vector<float> values(static_cast<std::size_t>(kElementCount));
    for (float &x : values)
      x = normal(random);
    for (std::size_t i = 0; i < values.size(); i += 97)
      values[i] = 1.00048828125f;
    for (std::size_t i = 13; i < values.size(); i += 1009)
      values[i] = 1e20f;
    for (std::size_t i = 29; i < values.size(); i += 1013)
      values[i] = 1e-7f;
    std::memcpy(bytes.data(), values.data(), bytes.size());
  } else {
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::byte &b : bytes)
      b = std::byte(byte(random));
  }
  return bytes;
}

void castArray(benchmark::State &state, ScalarType from, ScalarType to) {
  const TarselBench::Workers workers(state);
  const std::vector<std::byte> in = sourceBytes(from);
  std::vector<std::byte> out(std::size_t(kElementCount) * std::size_t(TarselNumerics::byteCount(to)));
  const int64_t shape[] = {kElementCount};
  const TarselRuntime::NDArrayRawView source(in, 0, from, shape);
  const TarselRuntime::NDArrayMutableRawView destination(out, 0, to, shape);
  for (auto _ : state) {
    TarselRuntime::Cast::routeCast(source, destination);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kElementCount);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

/// memcpy of the output bytes of a conversion into `to`.
void copyOutputBytes(benchmark::State &state, ScalarType to) {
  const std::size_t size = std::size_t(kElementCount) * std::size_t(TarselNumerics::byteCount(to));
  std::vector<std::byte> in(size, std::byte{1}), out(size);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), size);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kElementCount);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

/// The float32 -> float16 cast of 16M elements and memcpy of its output
/// bytes on one thread, alternating within each iteration; `ratio` is the
/// cast's time over memcpy's.
void BM_CastFloat16OverMemcpy(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  const std::vector<std::byte> in = sourceBytes(ScalarType::float32);
  std::vector<std::byte> out(std::size_t(kElementCount) * 2), copy(out.size(), std::byte{1}), copied(out.size());
  const int64_t shape[] = {kElementCount};
  const TarselRuntime::NDArrayRawView source(in, 0, ScalarType::float32, shape);
  const TarselRuntime::NDArrayMutableRawView destination(out, 0, ScalarType::float16, shape);
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> castTime{0}, memcpyTime{0};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::memcpy(copied.data(), copy.data(), copy.size());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    TarselRuntime::Cast::routeCast(source, destination);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    memcpyTime += t1 - t0;
    castTime += t2 - t1;
  }
  state.counters["ratio"] = castTime.count() / memcpyTime.count();
}

/// A 256-element float32 -> float16 cast through the kernel's entry point
/// against the bare element loop: the cost of the small-size path.
void BM_SmallCastOverBareLoop(benchmark::State &state) {
  constexpr int64_t count = 256;
  std::vector<float> values(count, 1.5f);
  std::vector<std::byte> out(count * 2);
  const int64_t shape[] = {count};
  const TarselRuntime::NDArrayRawView source(std::as_bytes(std::span(values)), 0, ScalarType::float32, shape);
  const TarselRuntime::NDArrayMutableRawView destination(out, 0, ScalarType::float16, shape);
  const auto loop = TarselRuntime::Cast::castLoop(ScalarType::float32, ScalarType::float16);
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> castTime{0}, loopTime{0};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 100; ++i) {
      loop(reinterpret_cast<const std::byte *>(values.data()), out.data(), count);
      benchmark::ClobberMemory();
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < 100; ++i) {
      TarselRuntime::Cast::routeCast(source, destination);
      benchmark::ClobberMemory();
    }
    const auto t2 = Clock::now();
    loopTime += t1 - t0;
    castTime += t2 - t1;
  }
  state.counters["ns/cast"] = castTime.count() * 1e9 / static_cast<double>(state.iterations() * 100);
  state.counters["ratio"] = castTime.count() / loopTime.count();
}

BENCHMARK(BM_CastFloat16OverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallCastOverBareLoop);
// Argument: worker count (1: one thread; 0: the process-wide pool).
BENCHMARK_CAPTURE(castArray, float32_to_float16, ScalarType::float32, ScalarType::float16)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(castArray, float32_to_bfloat16, ScalarType::float32, ScalarType::bfloat16)
    ->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyOutputBytes, memcpy_2_bytes_each, ScalarType::float16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(castArray, int8_to_float32, ScalarType::int8, ScalarType::float32)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(castArray, float32_to_int32, ScalarType::float32, ScalarType::int32)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyOutputBytes, memcpy_4_bytes_each, ScalarType::float32)->Unit(benchmark::kMillisecond);

} // namespace
