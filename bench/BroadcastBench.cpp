// A float32 add of 16M output elements through the broadcast driver: both
// operands dense with the output's shape, a row ([4096, 4096] + [4096]) and
// a scalar ([4096, 4096] + []) broadcast, and a transposed (strided) left
// operand. A plain loop over the same dense buffers is the baseline. The
// counter "ns/element" is the wall time per output element.
//
// The adds are memory-bound at this size (12 bytes moved per element for the
// dense case); the transposed case walks one operand with a stride of 4096
// elements and shows the cost of that cache-unfriendly order.

#include "TarselRuntime/Kernel/Broadcast.h"
#include "bench/BenchWorkers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

using namespace TarselRuntime;

namespace {

constexpr int64_t side = 4096;
constexpr int64_t elements = side * side; // 16M

std::vector<float> filled(int64_t count) {
  std::vector<float> values(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<float>(i % 1000) * 0.5f;
  return values;
}

/// Runs `body` once per benchmark iteration and reports items per second
/// and the wall time per output element in nanoseconds.
template <class Body> void measure(benchmark::State &state, Body &&body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    body();
  const double nanoseconds =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(state.iterations() * elements);
  state.counters["ns/element"] =
      nanoseconds / static_cast<double>(state.iterations() * elements);
}

void BM_PlainLoopDense(benchmark::State &state) {
  const std::vector<float> a = filled(elements), b = filled(elements);
  std::vector<float> out(static_cast<std::size_t>(elements));
  measure(state, [&] {
    float *o = out.data();
    const float *x = a.data(), *y = b.data();
    for (int64_t i = 0; i < elements; ++i)
      o[i] = x[i] + y[i];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  });
}

void runAdd(benchmark::State &state, std::span<const int64_t> lhsShape,
            std::span<const int64_t> lhsStrides, std::span<const int64_t> rhsShape) {
  const TarselBench::Workers workers(state);
  const std::vector<float> a = filled(elements);
  const std::vector<float> b = filled(std::max<int64_t>(checkedProduct(rhsShape), 1));
  std::vector<float> out(static_cast<std::size_t>(elements));
  const int64_t outShape[] = {side, side};
  const NDArrayMutableView<float> o(std::span<float>(out), outShape);
  const NDArrayView<float> x(std::span<const float>(a), lhsShape, lhsStrides);
  const NDArrayView<float> y(std::span<const float>(b), rhsShape);
  measure(state, [&] {
    broadcastElementwise("tarsel.add", o, [](float p, float q) { return p + q; }, x, y);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  });
}

const int64_t fullShape[] = {side, side};

void BM_DriverSameShapeDense(benchmark::State &state) { runAdd(state, fullShape, {}, fullShape); }

void BM_DriverRowBroadcast(benchmark::State &state) {
  const int64_t row[] = {side};
  runAdd(state, fullShape, {}, row);
}

void BM_DriverScalarBroadcast(benchmark::State &state) { runAdd(state, fullShape, {}, {}); }

void BM_DriverTransposedLhs(benchmark::State &state) {
  const int64_t columnMajor[] = {1, side};
  runAdd(state, fullShape, columnMajor, fullShape);
}

// The plain loop and the driver alternate within each iteration over the
// same dense buffers, so load changes on the machine affect both alike;
// `ratio` is driver time over plain-loop time.
void BM_DriverOverPlainLoopDense(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  const std::vector<float> a = filled(elements), b = filled(elements);
  std::vector<float> out(static_cast<std::size_t>(elements));
  const NDArrayMutableView<float> o(std::span<float>(out), fullShape);
  const NDArrayView<float> x(std::span<const float>(a), fullShape);
  const NDArrayView<float> y(std::span<const float>(b), fullShape);
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> plainTime{0}, driverTime{0};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    float *po = out.data();
    const float *pa = a.data(), *pb = b.data();
    for (int64_t i = 0; i < elements; ++i)
      po[i] = pa[i] + pb[i];
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    broadcastElementwise("tarsel.add", o, [](float p, float q) { return p + q; }, x, y);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    plainTime += t1 - t0;
    driverTime += t2 - t1;
  }
  state.counters["ratio"] = driverTime.count() / plainTime.count();
}

// The driver with a transposed left operand and with dense operands,
// alternating within each iteration; `ratio` is the time per element of the
// transposed case over the dense one.
void BM_TransposedOverDense(benchmark::State &state) {
  const TarselBench::Workers workers(state);
  const std::vector<float> a = filled(elements), b = filled(elements);
  std::vector<float> out(static_cast<std::size_t>(elements));
  const int64_t columnMajor[] = {1, side};
  const NDArrayMutableView<float> o(std::span<float>(out), fullShape);
  const NDArrayView<float> dense(std::span<const float>(a), fullShape);
  const NDArrayView<float> transposed(std::span<const float>(a), fullShape, columnMajor);
  const NDArrayView<float> y(std::span<const float>(b), fullShape);
  auto add = [](float p, float q) { return p + q; };
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> denseTime{0}, transposedTime{0};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    broadcastElementwise("tarsel.add", o, add, dense, y);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    broadcastElementwise("tarsel.add", o, add, transposed, y);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    denseTime += t1 - t0;
    transposedTime += t2 - t1;
  }
  state.counters["ratio"] = transposedTime.count() / denseTime.count();
}

} // namespace

BENCHMARK(BM_PlainLoopDense)->Unit(benchmark::kMillisecond);
// Argument: worker count (1: one thread; 0: the process-wide pool).
BENCHMARK(BM_DriverSameShapeDense)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverRowBroadcast)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverScalarBroadcast)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverTransposedLhs)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverOverPlainLoopDense)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransposedOverDense)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
