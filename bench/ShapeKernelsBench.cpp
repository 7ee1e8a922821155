// The shape kernels on 16M float32 elements (64 MB), beside the plain loops
// that move or write the same bytes in the same run: reshape of a dense and
// of a transposed input against memcpy, fill against std::fill on one
// thread.
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Shape/FillKernel.h"
#include "TarselRuntime/Kernels/Shape/ReshapeKernel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using TarselNumerics::ScalarType;

constexpr int64_t kSide = 4096;
constexpr int64_t kCount = kSide * kSide;
constexpr std::size_t kBytes = std::size_t(kCount) * sizeof(float);

std::vector<std::byte> block(std::byte fill = std::byte{1}) { return std::vector<std::byte>(kBytes, fill); }

void keep(std::vector<std::byte> &out) {
  benchmark::DoNotOptimize(out.data());
  benchmark::ClobberMemory();
}

void memcpyBaseline(benchmark::State &state) {
  std::vector<std::byte> in = block(), out = block(std::byte{0});
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kBytes);
    keep(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

/// Reshape [4096, 4096] into [16M]: `transposed` reads the input with
/// swapped strides, so the copy walks it column by column.
void reshape(benchmark::State &state, bool transposed) {
  std::vector<std::byte> in = block(), out = block(std::byte{0});
  const int64_t shape[] = {kSide, kSide}, strides[] = {1, kSide}, flat[] = {kCount};
  const TarselRuntime::NDArrayRawView input(in, 0, ScalarType::float32, shape,
                                            transposed ? std::span<const int64_t>(strides) : std::span<const int64_t>());
  const TarselRuntime::NDArrayMutableRawView output(out, 0, ScalarType::float32, flat);
  for (auto _ : state) {
    TarselRuntime::Shape::copyReshapedBytes(input, output);
    keep(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void fillBaseline(benchmark::State &state) {
  std::vector<std::byte> out = block(std::byte{0});
  for (auto _ : state) {
    std::fill_n(reinterpret_cast<float *>(out.data()), kCount, 1.5f);
    keep(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void fill(benchmark::State &state) {
  std::vector<std::byte> out = block(std::byte{0});
  const float value = 1.5f;
  const std::span<const std::byte> valueBytes(reinterpret_cast<const std::byte *>(&value), sizeof value);
  const int64_t shape[] = {kSide, kSide};
  const TarselRuntime::NDArrayRawView fillValue(valueBytes, 0, ScalarType::float32, {});
  const TarselRuntime::NDArrayMutableRawView output(out, 0, ScalarType::float32, shape);
  for (auto _ : state) {
    TarselRuntime::Shape::fillOutput(fillValue, output);
    keep(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

BENCHMARK(memcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(reshape, dense, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(reshape, transposed, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fillBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(fill)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
