// Throughput of the cast kernel's dense loops on 16M elements, beside a
// plain memcpy of the same number of output bytes (the floor any
// conversion that writes its output can reach).
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Cast/CastKernel.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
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

BENCHMARK_CAPTURE(castArray, float32_to_float16, ScalarType::float32, ScalarType::float16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(castArray, float32_to_bfloat16, ScalarType::float32, ScalarType::bfloat16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyOutputBytes, memcpy_2_bytes_each, ScalarType::float16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(castArray, int8_to_float32, ScalarType::int8, ScalarType::float32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(castArray, float32_to_int32, ScalarType::float32, ScalarType::int32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copyOutputBytes, memcpy_4_bytes_each, ScalarType::float32)->Unit(benchmark::kMillisecond);

} // namespace
