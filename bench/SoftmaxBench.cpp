// Softmax of float32 [4096, 4096] over the last axis, beside a loop that
// makes the same exp calls (two per element, in double precision), timed
// alternately in each iteration.
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Softmax/SoftmaxKernel.h"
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
BENCHMARK(BM_SoftmaxOverExpCalls)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
