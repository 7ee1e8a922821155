// 2-D convolution, input [1, 64, 56, 56], weight [64, 64, 3, 3], padding 1,
// stride and dilation 1: the fast kernel (matrix products) in float32 and
// float16, beside a plain scalar loop in the direct loops' order with the
// same working type (double for float32, float for float16), compiled
// without auto-vectorisation. The same convolution with one output channel
// runs the tile gathering (im2col) in full but 1/64 of the products, which
// bounds the gathering's share. Each reports GMAC/s; compare the rates of
// one run. The convolution runs on the calling thread.
#include "TarselNumerics/HalfConversion.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Conv/Conv2DKernel.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using TarselNumerics::ScalarType;

constexpr int64_t kChannels = 64, kSize = 56, kKernel = 3;

template <class T> std::vector<T> randomValues(int64_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<T> values(static_cast<std::size_t>(count));
  for (T &v : values)
    v = static_cast<T>(uniform(random));
  return values;
}

template <class T> std::span<const std::byte> bytesOf(const std::vector<T> &v) {
  return std::as_bytes(std::span<const T>(v));
}

void setRate(benchmark::State &state, int64_t outChannels) {
  state.counters["GMAC/s"] =
      benchmark::Counter(double(outChannels * kChannels * kKernel * kKernel * kSize * kSize) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate);
}

template <class T> void kernel(benchmark::State &state, ScalarType type) {
  const int64_t outChannels = state.range(0);
  const std::vector<T> input = randomValues<T>(kChannels * kSize * kSize, 1),
                       weight = randomValues<T>(outChannels * kChannels * kKernel * kKernel, 2);
  std::vector<T> out(static_cast<std::size_t>(outChannels * kSize * kSize));
  const int64_t inShape[] = {1, kChannels, kSize, kSize}, wShape[] = {outChannels, kChannels, kKernel, kKernel},
                outShape[] = {1, outChannels, kSize, kSize};
  const TarselRuntime::NDArrayRawView in(bytesOf(input), 0, type, inShape), w(bytesOf(weight), 0, type, wShape);
  const TarselRuntime::NDArrayMutableRawView o(std::as_writable_bytes(std::span<T>(out)), 0, type, outShape);
  const TarselRuntime::Conv::Conv2DParameters p{1, 1, 1, 1, 1, 1, 1};
  for (auto _ : state) {
    TarselRuntime::Conv::conv2dEntry(in, w, p, o);
    benchmark::DoNotOptimize(out.data());
  }
  setRate(state, outChannels);
}

/// The direct loops' order and working type W, one output element at a
/// time, scalar.
template <class T, class W>
__attribute__((optimize("no-tree-vectorize"))) void plainLoop(const T *in, const T *w, T *out, int64_t outChannels) {
  for (int64_t o = 0; o < outChannels; ++o)
    for (int64_t y = 0; y < kSize; ++y)
      for (int64_t x = 0; x < kSize; ++x) {
        W sum = 0;
        for (int64_t c = 0; c < kChannels; ++c)
          for (int64_t ky = 0; ky < kKernel; ++ky) {
            const int64_t r = y - 1 + ky;
            if (r < 0 || r >= kSize)
              continue;
            for (int64_t kx = 0; kx < kKernel; ++kx) {
              const int64_t s = x - 1 + kx;
              if (s < 0 || s >= kSize)
                continue;
              const W product = W(in[(c * kSize + r) * kSize + s]) * W(w[((o * kChannels + c) * kKernel + ky) * kKernel + kx]);
              sum = sum + product;
            }
          }
        if constexpr (sizeof(T) == 2)
          out[(o * kSize + y) * kSize + x] = TarselNumerics::floatToHalf(float(sum));
        else
          out[(o * kSize + y) * kSize + x] = T(sum);
      }
}

template <class T, class W> void plain(benchmark::State &state) {
  const int64_t outChannels = state.range(0);
  const std::vector<T> input = randomValues<T>(kChannels * kSize * kSize, 1),
                       weight = randomValues<T>(outChannels * kChannels * kKernel * kKernel, 2);
  std::vector<T> out(static_cast<std::size_t>(outChannels * kSize * kSize));
  for (auto _ : state) {
    plainLoop<T, W>(input.data(), weight.data(), out.data(), outChannels);
    benchmark::DoNotOptimize(out.data());
  }
  setRate(state, outChannels);
}

void float32Kernel(benchmark::State &state) { kernel<float>(state, ScalarType::float32); }
void float16Kernel(benchmark::State &state) { kernel<_Float16>(state, ScalarType::float16); }
void float32Plain(benchmark::State &state) { plain<float, double>(state); }
void float16Plain(benchmark::State &state) { plain<_Float16, float>(state); }

BENCHMARK(float32Kernel)->Arg(64)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(float32Plain)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(float16Kernel)->Arg(64)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(float16Plain)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
