// Throughput of the comparison and where kernels on 16M dense float32
// elements: `tarsel.greater` of two arrays and `tarsel.where` selecting
// between two arrays, beside a memcpy of one input's bytes; each kernel on
// every worker (argument 0) and on one (argument 1).
#include "BenchWorkers.h"

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Compare/ComparisonLoops.h"
#include "TarselRuntime/Kernels/Compare/WhereDispatch.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using TarselNumerics::ScalarType;
using TarselRuntime::NDArrayMutableRawView;
using TarselRuntime::NDArrayRawView;

constexpr int64_t kElementCount = int64_t(1) << 24; // 16M
constexpr int64_t kShape[] = {kElementCount};

std::vector<std::byte> randomFloats(unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> normal(0.0f, 4.0f);
  std::vector<std::byte> bytes(std::size_t(kElementCount) * sizeof(float));
  for (std::size_t i = 0; i < std::size_t(kElementCount); ++i) {
    const float value = normal(random);
    std::memcpy(bytes.data() + i * sizeof(float), &value, sizeof(float));
  }
  return bytes;
}

std::vector<std::byte> randomConditions() {
  std::mt19937 random(3);
  std::vector<std::byte> bytes(static_cast<std::size_t>(kElementCount));
  for (std::byte &b : bytes)
    b = std::byte(random() & 1);
  return bytes;
}

void setThroughput(benchmark::State &state, std::size_t bytes) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kElementCount);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void greaterFloat32(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  const std::vector<std::byte> a = randomFloats(1), b = randomFloats(2);
  std::vector<std::byte> out(static_cast<std::size_t>(kElementCount));
  const auto loop = TarselRuntime::Compare::comparisonLoop(TarselRuntime::Compare::Rule::greater, ScalarType::float32);
  const NDArrayRawView lhs(a, 0, ScalarType::float32, kShape), rhs(b, 0, ScalarType::float32, kShape);
  const NDArrayMutableRawView output(out, 0, ScalarType::bool_, kShape);
  for (auto _ : state) {
    loop(lhs, rhs, output);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setThroughput(state, a.size());
}

void whereFloat32(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  const std::vector<std::byte> condition = randomConditions(), a = randomFloats(1), b = randomFloats(2);
  std::vector<std::byte> out(a.size());
  const NDArrayRawView conditionView(condition, 0, ScalarType::bool_, kShape);
  const NDArrayRawView trueValues(a, 0, ScalarType::float32, kShape), falseValues(b, 0, ScalarType::float32, kShape);
  const NDArrayMutableRawView output(out, 0, ScalarType::float32, kShape);
  for (auto _ : state) {
    TarselRuntime::Compare::dispatchWhere(conditionView, trueValues, falseValues, output, ScalarType::float32);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setThroughput(state, a.size());
}

/// memcpy of one float32 input's bytes.
void copyOneInput(benchmark::State &state) {
  const std::vector<std::byte> in = randomFloats(1);
  std::vector<std::byte> out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  setThroughput(state, in.size());
}

BENCHMARK(copyOneInput)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(greaterFloat32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(whereFloat32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
