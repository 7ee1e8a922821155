// reduce_sum of float32 [4096, 4096], beside plain loops over the same
// bytes in the same run: over axis 0 against memcpy of the input (the
// outputs are accumulated side by side, so the kernel should stream the
// input about as fast as memcpy moves it); over axis 1 against a scalar
// loop that sums each row in order in double precision, as the kernel does
// (the kernel chains several rows at once). Argument: worker count (1 one
// thread, 0 the process-wide pool).
#include "bench/BenchWorkers.h"

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Reduce/ReduceKernel.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using TarselNumerics::ScalarType;

constexpr int64_t kSide = 4096;
constexpr int64_t kCount = kSide * kSide;

std::vector<float> input() {
  std::vector<float> values(static_cast<std::size_t>(kCount));
  for (int64_t i = 0; i < kCount; ++i)
    values[std::size_t(i)] = float(i % 97) * 0.25f;
  return values;
}

void keep(void *data) {
  benchmark::DoNotOptimize(data);
  benchmark::ClobberMemory();
}

void memcpyBaseline(benchmark::State &state) {
  const std::vector<float> in = input();
  std::vector<float> out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size() * sizeof(float));
    keep(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kCount * 4);
}

void rowSumBaseline(benchmark::State &state) {
  const std::vector<float> in = input();
  std::vector<float> out(static_cast<std::size_t>(kSide));
  for (auto _ : state) {
    for (int64_t r = 0; r < kSide; ++r) {
      double acc = 0;
      for (int64_t k = 0; k < kSide; ++k)
        acc += double(in[std::size_t(r * kSide + k)]);
      out[std::size_t(r)] = float(acc);
    }
    keep(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kCount * 4);
}

void reduceSum(benchmark::State &state, int64_t axis) {
  const TarselBench::Workers workers(state);
  const std::vector<float> in = input();
  std::vector<float> out(static_cast<std::size_t>(kSide));
  const int64_t shape[] = {kSide, kSide};
  const int64_t outShape[] = {axis == 0 ? 1 : kSide, axis == 0 ? kSide : 1};
  const TarselRuntime::NDArrayRawView inputView(
      std::span<const std::byte>(reinterpret_cast<const std::byte *>(in.data()), in.size() * 4), 0,
      ScalarType::float32, shape);
  const TarselRuntime::NDArrayMutableRawView outputView(
      std::span<std::byte>(reinterpret_cast<std::byte *>(out.data()), out.size() * 4), 0, ScalarType::float32,
      outShape);
  const int64_t axes[] = {axis};
  for (auto _ : state) {
    TarselRuntime::Reduce::reduceArray("tarsel.reduce_sum", TarselRuntime::Reduce::ReductionKind::sum, inputView,
                                       axes, outputView);
    keep(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kCount * 4);
}

BENCHMARK(memcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(reduceSum, axis0, int64_t(0))->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rowSumBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(reduceSum, axis1, int64_t(1))->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
