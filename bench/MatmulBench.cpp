// Batched matrix product, M = N = K = 512: the kernel on float32 and
// float16 (its widest loop, and its AVX2 loop), one batch and a batch of 8
// against one broadcast y, beside a
// plain scalar loop in the defining order (batch, i, j, k) compiled without
// auto-vectorisation, and beside the processor's limit for separate
// multiply and add instructions (independent 256-bit multiplies and adds
// in registers). Each reports GFLOP/s (2·M·N·K per matrix); compare the
// rates of one run. Argument 0 is the worker count (1: one thread, rated
// by its processor time, which a busy machine does not inflate; 0: the
// process-wide pool, rated by wall time).
#include "BenchWorkers.h"

#include "TarselNumerics/MatmulRules.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Matmul/MatmulKernel.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using TarselNumerics::ScalarType;

constexpr int64_t kSize = 512;

template <class T> std::vector<std::byte> randomMatrix(int64_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<std::byte> bytes(std::size_t(count) * sizeof(T));
  for (int64_t i = 0; i < count; ++i) {
    const T value = static_cast<T>(uniform(random));
    std::memcpy(bytes.data() + i * sizeof(T), &value, sizeof(T));
  }
  return bytes;
}

void setRate(benchmark::State &state, int64_t batches) {
  state.counters["GFLOP/s"] = benchmark::Counter(double(2 * kSize * kSize * kSize * batches) * 1e-9,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

template <class T>
void kernel(benchmark::State &state, ScalarType type, int64_t batches,
            TarselRuntime::Matmul::LoopChoice choice = TarselRuntime::Matmul::LoopChoice::best) {
  const TarselBench::Workers workers(state);
  const std::vector<std::byte> x = randomMatrix<T>(batches * kSize * kSize, 1), y = randomMatrix<T>(kSize * kSize, 2);
  std::vector<std::byte> out(x.size());
  const int64_t xShape[] = {batches, kSize, kSize}, yShape[] = {kSize, kSize};
  const TarselRuntime::NDArrayRawView xs(x, 0, type, xShape), ys(y, 0, type, yShape);
  const TarselRuntime::NDArrayMutableRawView os(out, 0, type, xShape);
  for (auto _ : state) {
    TarselRuntime::Matmul::batchMatmulTypeDispatch(xs, ys, os, choice);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setRate(state, batches);
}

/// The defining loop order on one matrix, element rules as the kernel's
/// scalar loop, not vectorised.
template <class T>
__attribute__((optimize("no-tree-vectorize"))) void plainLoop(const T *x, const T *y, T *out, int64_t n) {
  std::memset(static_cast<void *>(out), 0, std::size_t(n * n) * sizeof(T));
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j < n; ++j) {
      const T a = x[i * n + j];
      for (int64_t k = 0; k < n; ++k)
        out[i * n + k] = TarselNumerics::Matmul::multiplyAdd(out[i * n + k], a, y[j * n + k]);
    }
}

template <class T> void scalar(benchmark::State &state) {
  const std::vector<std::byte> x = randomMatrix<T>(kSize * kSize, 1), y = randomMatrix<T>(kSize * kSize, 2);
  std::vector<T> out(std::size_t(kSize * kSize));
  for (auto _ : state) {
    plainLoop(reinterpret_cast<const T *>(x.data()), reinterpret_cast<const T *>(y.data()), out.data(), kSize);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setRate(state, 1);
}

#if defined(__x86_64__)
/// Seven chains of 8-lane multiplies and seven of 8-lane adds, each
/// waiting only for itself: the rate of separate multiply and add
/// instructions on one core, when both kinds are issued in equal numbers.
__attribute__((target("avx2"))) void peakMultiplyAdd(benchmark::State &state) {
  if (!__builtin_cpu_supports("avx2")) {
    state.SkipWithError("no AVX2");
    return;
  }
  constexpr int64_t steps = 1 << 20;
  constexpr int chains = 7;
  // Products of 1 stay put, sums absorb a tiny addend: every value stays
  // finite and normal.
  __m256 one = _mm256_set1_ps(1.0f), tiny = _mm256_set1_ps(1e-30f);
  __asm__ volatile("" : "+x"(one), "+x"(tiny)); // unknown to the compiler: nothing folds
  for (auto _ : state) {
    __m256 products[chains], sums[chains];
    for (int r = 0; r < chains; ++r) {
      products[r] = _mm256_set1_ps(float(r + 1));
      sums[r] = _mm256_set1_ps(float(r + 1));
    }
    for (int64_t j = 0; j < steps; ++j) {
#pragma GCC unroll 7
      for (int r = 0; r < chains; ++r) {
        products[r] = _mm256_mul_ps(products[r], one);
        sums[r] = _mm256_add_ps(sums[r], tiny);
      }
    }
    for (int r = 0; r < chains; ++r) {
      benchmark::DoNotOptimize(products[r]);
      benchmark::DoNotOptimize(sums[r]);
    }
  }
  state.counters["GFLOP/s"] =
      benchmark::Counter(double(steps * chains * 16) * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(peakMultiplyAdd)->Unit(benchmark::kMillisecond);
#endif

void float32Kernel(benchmark::State &state) { kernel<float>(state, ScalarType::float32, 1); }
void float32KernelBatch8(benchmark::State &state) { kernel<float>(state, ScalarType::float32, 8); }
void float16Kernel(benchmark::State &state) { kernel<_Float16>(state, ScalarType::float16, 1); }
void float32KernelAvx2(benchmark::State &state) {
  kernel<float>(state, ScalarType::float32, 1, TarselRuntime::Matmul::LoopChoice::avx2);
}
void float16KernelAvx2(benchmark::State &state) {
  kernel<_Float16>(state, ScalarType::float16, 1, TarselRuntime::Matmul::LoopChoice::avx2);
}
void float16KernelBatch8(benchmark::State &state) { kernel<_Float16>(state, ScalarType::float16, 8); }
void float32PlainLoop(benchmark::State &state) { scalar<float>(state); }
void float16PlainLoop(benchmark::State &state) { scalar<_Float16>(state); }

} // namespace

BENCHMARK(float32PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(float32Kernel)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(float32Kernel)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(float32KernelAvx2)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(float32KernelBatch8)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(float32KernelBatch8)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(float16PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(float16Kernel)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(float16Kernel)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(float16KernelAvx2)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(float16KernelBatch8)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(float16KernelBatch8)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
