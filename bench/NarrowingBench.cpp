// Throughput of narrowing single-precision arrays to the reduced-precision
// element types, as kernels do when they write their results.
#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/Float4.h"
#include "TarselNumerics/Float8.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kElementCount = std::size_t(1) << 24; // 16M

// Normally distributed values over a few binades, with a sprinkling of values
// each format rounds differently (ties, overflow, tiny magnitudes).
const std::vector<float>& inputs() {
  static const std::vector<float> values = [] {
    std::vector<float> result(kElementCount);
    std::mt19937 random(42);
    std::normal_distribution<float> normal(0.0f, 64.0f);
    for (float& x : result) x = normal(random);
    for (std::size_t i = 0; i < result.size(); i += 97) result[i] = 1.01171875f;
    for (std::size_t i = 13; i < result.size(); i += 1009) result[i] = 1e6f;
    for (std::size_t i = 29; i < result.size(); i += 1013) result[i] = 1e-7f;
    return result;
  }();
  return values;
}

template <class T>
void narrowArray(benchmark::State& state) {
  const std::vector<float>& in = inputs();
  std::vector<T> out(in.size());
  for (auto _ : state) {
    const float* source = in.data();
    T* destination = out.data();
    for (std::size_t i = 0, n = in.size(); i < n; ++i) destination[i] = T(source[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size() * sizeof(float)));
}

template <class T>
void widenArray(benchmark::State& state) {
  const std::vector<float>& in = inputs();
  std::vector<T> narrow(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) narrow[i] = T(in[i]);
  std::vector<float> out(in.size());
  for (auto _ : state) {
    for (std::size_t i = 0, n = narrow.size(); i < n; ++i) out[i] = float(narrow[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
}

void BM_NarrowFloat32ToBFloat16(benchmark::State& state) { narrowArray<TarselNumerics::BFloat16>(state); }
void BM_NarrowFloat32ToFloat8E4M3FN(benchmark::State& state) { narrowArray<TarselNumerics::Float8E4M3FN>(state); }
void BM_NarrowFloat32ToFloat8E5M2(benchmark::State& state) { narrowArray<TarselNumerics::Float8E5M2>(state); }
void BM_NarrowFloat32ToFloat4E2M1FN(benchmark::State& state) { narrowArray<TarselNumerics::Float4E2M1FN>(state); }
void BM_WidenBFloat16ToFloat32(benchmark::State& state) { widenArray<TarselNumerics::BFloat16>(state); }
void BM_WidenFloat8E4M3FNToFloat32(benchmark::State& state) { widenArray<TarselNumerics::Float8E4M3FN>(state); }

BENCHMARK(BM_NarrowFloat32ToBFloat16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowFloat32ToFloat8E4M3FN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowFloat32ToFloat8E5M2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowFloat32ToFloat4E2M1FN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidenBFloat16ToFloat32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidenFloat8E4M3FNToFloat32)->Unit(benchmark::kMillisecond);

} // namespace
