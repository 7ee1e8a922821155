// The pad, max-pooling and softmax kernels beside the floor of the work
// they do, timed alternately in each iteration and reported as a ratio:
// constant-mode pad of float32 [64, 256, 256] by 1 on each side beside
// memcpy of the output bytes; max_pool_2d of float32 [8, 64, 112, 112],
// kernel 2, stride 2, beside memcpy of the input bytes; softmax of float32
// [4096, 4096] over the last axis beside a loop that makes the same exp
// calls (two per element, in double precision).
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Pad/PadKernel.h"
#include "TarselRuntime/Kernels/Pool/PoolLoops.h"
#include "TarselRuntime/Kernels/Softmax/SoftmaxKernel.h"
#include "bench/BenchWorkers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using TarselNumerics::ScalarType;
using Clock = std::chrono::steady_clock;

std::vector<std::byte> randomFloats(int64_t count) {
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

void BM_ConstantPadOverMemcpy(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  const int64_t inShape[] = {64, 256, 256}, outShape[] = {66, 258, 258};
  const std::vector<std::byte> in = randomFloats(64 * 256 * 256);
  std::vector<std::byte> out(std::size_t(66 * 258 * 258) * 4), copied(out.size()), source(out.size(), std::byte{1});
  const TarselRuntime::NDArrayRawView input(in, 0, ScalarType::float32, inShape);
  const TarselRuntime::NDArrayMutableRawView output(out, 0, ScalarType::float32, outShape);
  const int64_t pads[] = {1, 1, 1, 1, 1, 1};
  const float zero = 0.0f;
  const TarselRuntime::Scalar constant(ScalarType::float32, std::as_bytes(std::span(&zero, 1)));
  ratioOf(
      state,
      [&] { TarselRuntime::Pad::padDispatch(input, output, TarselRuntime::Pad::PaddingMode::constant, constant, pads); },
      [&] { std::memcpy(copied.data(), source.data(), source.size()); });
}

void BM_MaxPool2DOverMemcpy(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  const int64_t inShape[] = {8, 64, 112, 112}, outShape[] = {8, 64, 56, 56};
  const std::vector<std::byte> in = randomFloats(8 * 64 * 112 * 112);
  std::vector<std::byte> out(std::size_t(8 * 64 * 56 * 56) * 4), copied(in.size());
  const TarselRuntime::NDArrayRawView input(in, 0, ScalarType::float32, inShape);
  const TarselRuntime::NDArrayMutableRawView output(out, 0, ScalarType::float32, outShape);
  TarselRuntime::Pool::PoolWindow window;
  window.kernel = {1, 2, 2};
  window.stride = {1, 2, 2};
  const TarselRuntime::Pool::PoolLoop loop = TarselRuntime::Pool::maxPoolLoop(ScalarType::float32);
  ratioOf(state, [&] { loop(input, output, window); }, [&] { std::memcpy(copied.data(), in.data(), in.size()); });
}

void BM_SoftmaxOverExpCalls(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  const int64_t shape[] = {4096, 4096};
  const std::vector<std::byte> in = randomFloats(4096 * 4096);
  std::vector<std::byte> out(in.size());
  const TarselRuntime::NDArrayRawView input(in, 0, ScalarType::float32, shape);
  const TarselRuntime::NDArrayMutableRawView output(out, 0, ScalarType::float32, shape);
  const auto *values = reinterpret_cast<const float *>(in.data());
  ratioOf(
      state, [&] { TarselRuntime::Softmax::softmax(input, output, 1); },
      [&] {
        double sum = 0;
        for (int pass = 0; pass < 2; ++pass)
          for (int64_t i = 0; i < 4096 * 4096; ++i)
            sum += std::exp(double(values[i]) - 1.0);
        benchmark::DoNotOptimize(sum);
      });
}

// Argument: worker count (1: one thread, the ratio the aims refer to; 0: the
// process-wide pool).
BENCHMARK(BM_ConstantPadOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaxPool2DOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftmaxOverExpCalls)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
