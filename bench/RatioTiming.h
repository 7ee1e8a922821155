#pragma once
// Helpers of the kernel benchmarks that time a kernel beside the floor of
// its work in the same run: alternating timing reported as a ratio, and
// float32 test data.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace TarselBench {

/// `count` float32 values, normally distributed around 0, as bytes.
inline std::vector<std::byte> randomFloats(int64_t count) {
  std::vector<float> values(std::size_t(count), 0.0f);
  std::mt19937 random(7);
  std::normal_distribution<float> normal(0.0f, 3.0f);
  for (float &x : values)
    x = normal(random);
  std::vector<std::byte> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

/// Times `kernel` and `floor` alternately; `ratio` is kernel over floor.
template <class Kernel, class Floor> void ratioOf(benchmark::State &state, Kernel &&kernel, Floor &&floor) {
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> kernelTime{0}, floorTime{0};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    floor();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    kernel();
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    floorTime += t1 - t0;
    kernelTime += t2 - t1;
  }
  state.counters["ratio"] = kernelTime.count() / floorTime.count();
}

} // namespace TarselBench
