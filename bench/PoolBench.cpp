// max_pool_2d of float32 [8, 64, 112, 112], kernel 2, stride 2, beside
// memcpy of the input bytes, timed alternately in each iteration.
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Pool/PoolLoops.h"
#include "bench/BenchWorkers.h"
#include "bench/RatioTiming.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using TarselNumerics::ScalarType;
using TarselBench::randomFloats;
using TarselBench::ratioOf;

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

// Argument: worker count (1: one thread, the ratio the aims refer to; 0: the
// process-wide pool).
BENCHMARK(BM_MaxPool2DOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
