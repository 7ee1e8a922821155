// What zeroed array storage costs. Each benchmark alternates two ways of
// getting the same number of bytes within every iteration, so load changes
// on the machine affect both alike, and reports `ratio`: the time of the
// second way over the first.
//
//   BM_ZeroedOverUncleared/<bytes>  allocateCPUBuffer (zeroed) over malloc
//                                   (uncleared), each released at once
//   BM_MemsetOverUncleared/<bytes>  malloc + memset 0 (a fill that touches
//                                   every byte) over malloc alone
//   BM_ZeroedOverUnclearedWritten/<bytes>
//                                   both followed by one full write, as a
//                                   kernel writing its whole output does
//   BM_PoolReuseOverFresh/<bytes>   a pool buffer cleared for reuse over a
//                                   fresh zeroed buffer, both fully written
//   BM_MappedOverZeroedWritten/<bytes>
//                                   explicitly mapped zero pages over
//                                   allocateCPUBuffer, both fully written:
//                                   why storage is not mapped page by page

#include "TarselRuntime/Arrays/NDArrayPool.h"
#include "TarselRuntime/Arrays/NDArrayStorage.h"

#include "llvm/Support/Memory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

using namespace TarselRuntime;
using TarselNumerics::ScalarType;

namespace {

using Clock = std::chrono::steady_clock;

/// Runs `first` and `second` once per iteration, in turn, and reports the
/// ratio of their total times. The iteration time is that of `second`.
template <class First, class Second>
void alternate(benchmark::State &state, First &&first, Second &&second) {
  std::chrono::duration<double> firstTime{0}, secondTime{0};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    first();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    second();
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    firstTime += t1 - t0;
    secondTime += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["first_us"] = firstTime.count() * 1e6 / iterations;
  state.counters["second_us"] = secondTime.count() * 1e6 / iterations;
  state.counters["ratio"] = secondTime.count() / firstTime.count();
}

std::size_t bytesOf(const benchmark::State &state) { return static_cast<std::size_t>(state.range(0)); }

void uncleared(std::size_t size, bool write) {
  void *block = std::malloc(size);
  benchmark::DoNotOptimize(block);
  if (write)
    std::memset(block, 0x5A, size);
  benchmark::ClobberMemory();
  std::free(block);
}

void zeroed(std::size_t size, bool write) {
  std::shared_ptr<SharedMutableBytes> bytes = allocateCPUBuffer(static_cast<int64_t>(size), ScalarType::uint8);
  benchmark::DoNotOptimize(bytes->start());
  if (write)
    std::memset(bytes->start(), 0x5A, size);
  benchmark::ClobberMemory();
}

void BM_ZeroedOverUncleared(benchmark::State &state) {
  const std::size_t size = bytesOf(state);
  alternate(state, [&] { uncleared(size, false); }, [&] { zeroed(size, false); });
}

void BM_MemsetOverUncleared(benchmark::State &state) {
  const std::size_t size = bytesOf(state);
  alternate(state, [&] { uncleared(size, false); },
            [&] {
              void *block = std::malloc(size);
              // Seen as an unknown block, so that the compiler cannot turn
              // malloc and memset into one calloc.
              benchmark::DoNotOptimize(block);
              std::memset(block, 0, size);
              benchmark::ClobberMemory();
              std::free(block);
            });
}

void BM_ZeroedOverUnclearedWritten(benchmark::State &state) {
  const std::size_t size = bytesOf(state);
  alternate(state, [&] { uncleared(size, true); }, [&] { zeroed(size, true); });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void BM_PoolReuseOverFresh(benchmark::State &state) {
  const std::size_t size = bytesOf(state);
  std::shared_ptr<NDArrayPool> pool = NDArrayPool::make();
  alternate(state, [&] { zeroed(size, true); },
            [&] {
              std::shared_ptr<NDArraySharedStorageBox> box = pool->allocate(static_cast<int64_t>(size), ScalarType::uint8);
              std::memset(box->bufferStart(), 0x5A, size);
              benchmark::ClobberMemory();
            });
}

void BM_MappedOverZeroedWritten(benchmark::State &state) {
  const std::size_t size = bytesOf(state);
  alternate(state, [&] { zeroed(size, true); },
            [&] {
              std::error_code error;
              llvm::sys::MemoryBlock block = llvm::sys::Memory::allocateMappedMemory(
                  size, nullptr, llvm::sys::Memory::MF_READ | llvm::sys::Memory::MF_WRITE, error);
              if (error)
                state.SkipWithError("mapping failed");
              else
                std::memset(block.base(), 0x5A, size);
              benchmark::ClobberMemory();
              (void)llvm::sys::Memory::releaseMappedMemory(block);
            });
}

constexpr int64_t KiB = 1024, MiB = 1024 * KiB;

void sizes(benchmark::internal::Benchmark *b) {
  for (int64_t size : {64 * KiB, 512 * KiB, 1 * MiB, 4 * MiB, 16 * MiB, 64 * MiB})
    b->Arg(size);
}

} // namespace

BENCHMARK(BM_ZeroedOverUncleared)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemsetOverUncleared)->Arg(64 * MiB)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZeroedOverUnclearedWritten)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MappedOverZeroedWritten)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolReuseOverFresh)->Arg(4 * MiB)->Arg(64 * MiB)->UseManualTime()->Unit(benchmark::kMicrosecond);
