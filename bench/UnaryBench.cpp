// Throughput of the unary math kernels on 16M dense elements: relu and abs
// on float32 and bfloat16 beside a memcpy of the same bytes, and tanh on
// float32 beside a plain single-threaded loop calling tanhf; each kernel on
// every worker and on one.
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Unary/UnaryDispatch.h"
#include "TarselRuntime/Support/Executor.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace {

using TarselNumerics::ScalarType;
using TarselRuntime::Unary::UnaryScalarTypeSwitch;

constexpr int64_t kElementCount = int64_t(1) << 24; // 16M

/// Normally distributed values (half of them negative), as float32 or as the
/// upper halves of their bit patterns for bfloat16.
std::vector<std::byte> sourceBytes(ScalarType type) {
  std::mt19937 random(7);
  std::normal_distribution<float> normal(0.0f, 4.0f);
  const auto size = std::size_t(TarselNumerics::byteCount(type));
  std::vector<std::byte> bytes(std::size_t(kElementCount) * size);
  for (std::size_t i = 0; i < std::size_t(kElementCount); ++i) {
    const float value = normal(random);
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    if (type == ScalarType::bfloat16) {
      const auto upper = static_cast<uint16_t>(bits >> 16);
      std::memcpy(bytes.data() + 2 * i, &upper, 2);
    } else {
      std::memcpy(bytes.data() + 4 * i, &bits, 4);
    }
  }
  return bytes;
}

/// `dispatch` on 16M elements of `type`, on the process-wide workers or on
/// one.
void unaryKernel(benchmark::State &state, UnaryScalarTypeSwitch dispatch, ScalarType type, bool oneWorker) {
  TarselRuntime::Executor single(1);
  std::optional<TarselRuntime::ParallelExecutorScope> scope;
  if (oneWorker)
    scope.emplace(single);
  const std::vector<std::byte> in = sourceBytes(type);
  std::vector<std::byte> out(in.size());
  const int64_t shape[] = {kElementCount};
  const TarselRuntime::NDArrayRawView input(in, 0, type, shape);
  const TarselRuntime::NDArrayMutableRawView output(out, 0, type, shape);
  for (auto _ : state) {
    dispatch(input, output, type);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kElementCount);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

/// memcpy of the bytes a kernel on `type` writes.
void copyBytes(benchmark::State &state, ScalarType type) {
  const std::size_t size = std::size_t(kElementCount) * std::size_t(TarselNumerics::byteCount(type));
  std::vector<std::byte> in(size, std::byte{1}), out(size);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), size);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kElementCount);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

/// The plain loop: tanhf on every element, one thread.
void plainTanhLoop(benchmark::State &state) {
  const std::vector<std::byte> bytes = sourceBytes(ScalarType::float32);
  std::vector<float> in(static_cast<std::size_t>(kElementCount)), out(static_cast<std::size_t>(kElementCount));
  std::memcpy(in.data(), bytes.data(), bytes.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < in.size(); ++i)
      out[i] = tanhf(in[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kElementCount);
}

using namespace TarselRuntime::Unary;

#define TARSEL_UNARY_BENCH(name, dispatch, type)                                                                  \
  BENCHMARK_CAPTURE(unaryKernel, name, dispatch, type, false)->Unit(benchmark::kMillisecond)->UseRealTime();      \
  BENCHMARK_CAPTURE(unaryKernel, name##_one_worker, dispatch, type, true)->Unit(benchmark::kMillisecond)->UseRealTime();

TARSEL_UNARY_BENCH(relu_float32, dispatchRelu, ScalarType::float32)
TARSEL_UNARY_BENCH(abs_float32, dispatchAbs, ScalarType::float32)
BENCHMARK_CAPTURE(copyBytes, memcpy_4_bytes_each, ScalarType::float32)->Unit(benchmark::kMillisecond)->UseRealTime();
TARSEL_UNARY_BENCH(relu_bfloat16, dispatchRelu, ScalarType::bfloat16)
TARSEL_UNARY_BENCH(abs_bfloat16, dispatchAbs, ScalarType::bfloat16)
BENCHMARK_CAPTURE(copyBytes, memcpy_2_bytes_each, ScalarType::bfloat16)->Unit(benchmark::kMillisecond)->UseRealTime();
TARSEL_UNARY_BENCH(tanh_float32, dispatchTanh, ScalarType::float32)
BENCHMARK(plainTanhLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
