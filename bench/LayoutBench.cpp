// The data-movement kernels on float32 [4096, 4096] (64 MB), beside memcpy
// of the same bytes in the same run: transpose [1, 0] of the whole array,
// a slice of whole rows (the middle half) and a concat of two halves along
// axis 0 (against memcpy of the bytes they move). Argument: worker count
// (1 one thread, 0 the process-wide pool).
#include "bench/BenchWorkers.h"

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Layout/ConcatKernel.h"
#include "TarselRuntime/Kernels/Layout/SliceKernel.h"
#include "TarselRuntime/Kernels/Layout/TransposeKernel.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using TarselNumerics::ScalarType;

constexpr int64_t kSide = 4096;
constexpr std::size_t kBytes = std::size_t(kSide * kSide) * sizeof(float);

void keep(std::vector<std::byte> &out) {
  benchmark::DoNotOptimize(out.data());
  benchmark::ClobberMemory();
}

TarselRuntime::NDArrayRawView viewOf(const std::vector<std::byte> &bytes, std::span<const int64_t> shape,
                                     int64_t byteOffset = 0) {
  return TarselRuntime::NDArrayRawView(bytes, byteOffset, ScalarType::float32, shape);
}

TarselRuntime::NDArrayMutableRawView mutableViewOf(std::vector<std::byte> &bytes, std::span<const int64_t> shape) {
  return TarselRuntime::NDArrayMutableRawView(bytes, 0, ScalarType::float32, shape);
}

/// memcpy of the given fraction of the array's bytes.
void memcpyBaseline(benchmark::State &state, std::size_t divisor) {
  std::vector<std::byte> in(kBytes, std::byte{1}), out(kBytes, std::byte{0});
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kBytes / divisor);
    keep(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes / divisor));
}

void transpose(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  std::vector<std::byte> in(kBytes, std::byte{1}), out(kBytes, std::byte{0});
  const int64_t shape[] = {kSide, kSide}, permutation[] = {1, 0};
  const auto input = viewOf(in, shape);
  const auto output = mutableViewOf(out, shape);
  for (auto _ : state) {
    TarselRuntime::Layout::transposeArray(input, permutation, output);
    keep(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void sliceRows(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  std::vector<std::byte> in(kBytes, std::byte{1}), out(kBytes / 2, std::byte{0});
  const int64_t shape[] = {kSide, kSide}, half[] = {kSide / 2, kSide};
  const int64_t starts[] = {kSide / 4, 0}, ends[] = {3 * kSide / 4, kSide}, strides[] = {1, 1};
  const auto input = viewOf(in, shape);
  const auto output = mutableViewOf(out, half);
  for (auto _ : state) {
    TarselRuntime::Layout::sliceArray(input, starts, ends, strides, output);
    keep(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes / 2));
}

void concatRows(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  std::vector<std::byte> first(kBytes / 2, std::byte{1}), second(kBytes / 2, std::byte{2}), out(kBytes);
  const int64_t half[] = {kSide / 2, kSide}, whole[] = {kSide, kSide};
  const TarselRuntime::NDArrayRawView arrays[] = {viewOf(first, half), viewOf(second, half)};
  const auto output = mutableViewOf(out, whole);
  for (auto _ : state) {
    TarselRuntime::Layout::concatArrays(0, arrays, output);
    keep(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

BENCHMARK_CAPTURE(memcpyBaseline, whole, std::size_t(1))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(transpose)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(memcpyBaseline, half, std::size_t(2))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sliceRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(concatRows)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
