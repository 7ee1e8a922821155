// Element copying between array views against plain memcpy of the same
// bytes: a dense 64 MiB float32 copy (one block move), a transposing
// 4096 × 4096 float32 copy (tiled strided walk; the same 64 MiB), a copy between views of
// different shapes (offset-sequence walk) and packing/unpacking of 4-bit
// elements.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "bench/BenchWorkers.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <chrono>
#include <cstring>
#include <vector>

using namespace TarselRuntime;
using TarselNumerics::ScalarType;

namespace {

constexpr int64_t denseElements = 16 * 1024 * 1024; // 64 MiB of float32
constexpr int64_t side = 4096;

std::vector<std::byte> filled(std::size_t size) {
  std::vector<std::byte> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::byte>(i * 131 + 7);
  return bytes;
}

using TarselBench::Workers;

// The measured loop of the copy benchmarks: one copyElements per iteration,
// with its result kept from being optimized away.
void copyEachIteration(benchmark::State &state, NDArrayMutableRawView &to,
                       const NDArrayRawView &from) {
  for (auto _ : state) {
    to.copyElements(from);
    benchmark::DoNotOptimize(to._start());
    benchmark::ClobberMemory();
  }
}

/// 64 MiB of filled float32 source bytes, a destination of the same size,
/// and dense [64, 512, 512] views over both. The views point into the
/// members, so the pair is not copied.
struct DenseCopy {
  DenseCopy() = default;
  DenseCopy(const DenseCopy &) = delete;
  DenseCopy &operator=(const DenseCopy &) = delete;

  const std::vector<std::byte> source = filled(denseElements * 4);
  std::vector<std::byte> destination = std::vector<std::byte>(source.size());
  const std::vector<int64_t> shape{64, 512, 512};
  const NDArrayRawView from{std::span<const std::byte>(source), 0, ScalarType::float32, shape};
  NDArrayMutableRawView to{std::span<std::byte>(destination), 0, ScalarType::float32, shape};
};

void BM_Memcpy64MiB(benchmark::State &state) {
  const std::vector<std::byte> source = filled(denseElements * 4);
  std::vector<std::byte> destination(source.size());
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

void BM_CopyElementsDense64MiB(benchmark::State &state) {
  const Workers workers(state);
  DenseCopy dense;
  copyEachIteration(state, dense.to, dense.from);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(dense.source.size()));
}

// The two dense copies alternate within each iteration, so load changes on
// the machine affect both alike; `ratio` is copyElements time over memcpy
// time.
void BM_DenseCopyElementsOverMemcpy(benchmark::State &state) {
  const Workers workers(state);
  DenseCopy dense;
  const std::vector<std::byte> &source = dense.source;
  std::vector<std::byte> &destination = dense.destination;
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> memcpyTime{0}, copyTime{0};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    dense.to.copyElements(dense.from);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    memcpyTime += t1 - t0;
    copyTime += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["ratio"] = copyTime.count() / memcpyTime.count();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

void BM_CopyElementsTransposed4096(benchmark::State &state) {
  const Workers workers(state);
  const std::vector<std::byte> source = filled(side * side * 4);
  std::vector<std::byte> destination(source.size());
  const std::vector<int64_t> shape{side, side};
  // The source is read column by column: element (i, j) lies at i + 4096 j.
  const NDArrayRawView from(std::span<const std::byte>(source), 0, ScalarType::float32, shape,
                            std::vector<int64_t>{1, side});
  NDArrayMutableRawView to(std::span<std::byte>(destination), 0, ScalarType::float32, shape);
  copyEachIteration(state, to, from);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

void BM_CopyElementsReshapingWalk(benchmark::State &state) {
  // [1024, 4096] read with a column stride of 2 into a dense [4096, 1024]:
  // the shapes differ, so both offset sequences are walked element by
  // element.
  const std::vector<std::byte> source = filled(1024 * 8192 * 4);
  std::vector<std::byte> destination(1024 * 4096 * 4);
  const NDArrayRawView from(std::span<const std::byte>(source), 0, ScalarType::float32,
                            std::vector<int64_t>{1024, 4096}, std::vector<int64_t>{8192, 2});
  NDArrayMutableRawView to(std::span<std::byte>(destination), 0, ScalarType::float32,
                           std::vector<int64_t>{4096, 1024});
  copyEachIteration(state, to, from);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(destination.size()));
}

void BM_PackUint8ToUint4(benchmark::State &state) {
  const int64_t count = 16 * 1024 * 1024;
  const std::vector<std::byte> source = filled(count);
  std::vector<std::byte> destination(count / 2);
  const std::vector<int64_t> shape{count};
  const NDArrayRawView from(std::span<const std::byte>(source), 0, ScalarType::uint8, shape);
  NDArrayMutableRawView to(std::span<std::byte>(destination), 0, ScalarType::uint4, shape);
  copyEachIteration(state, to, from);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_UnpackInt4ToInt8(benchmark::State &state) {
  const int64_t count = 16 * 1024 * 1024;
  const std::vector<std::byte> source = filled(count / 2);
  std::vector<std::byte> destination(count);
  const std::vector<int64_t> shape{count};
  const NDArrayRawView from(std::span<const std::byte>(source), 0, ScalarType::int4, shape);
  NDArrayMutableRawView to(std::span<std::byte>(destination), 0, ScalarType::int8, shape);
  copyEachIteration(state, to, from);
  state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_Memcpy64MiB)->Unit(benchmark::kMillisecond);
// Argument: worker count (1: one thread; 0: the process-wide pool).
BENCHMARK(BM_CopyElementsDense64MiB)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseCopyElementsOverMemcpy)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyElementsTransposed4096)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyElementsReshapingWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackUint8ToUint4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackInt4ToInt8)->Unit(benchmark::kMillisecond);
