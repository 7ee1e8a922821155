// Constant-mode pad of float32 [64, 256, 256] by 1 on each side, beside
// memcpy of the output bytes, timed alternately in each iteration.
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Pad/PadKernel.h"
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

// Argument: worker count (1: one thread, the ratio the aims refer to; 0: the
// process-wide pool).
BENCHMARK(BM_ConstantPadOverMemcpy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
