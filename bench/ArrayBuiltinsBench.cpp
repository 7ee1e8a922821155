// The array, image and sparse built-ins beside the plain loops that move the
// same bytes in the same run: the byte move of NDArray.copy and Image.copy
// and a 1920 x 1080 BGRA image into a uint8 array against memcpy; the
// expansion of 16M float32 positions, half of them present, against a
// plain serial loop over the bits.
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Kernels/Arrays/ImagePixelCopies.h"
#include "TarselRuntime/Kernels/Sparse/BitmaskExpansion.h"
#include "TarselRuntime/Program/PixelBuffer.h"
#include "TarselRuntime/Support/ByteMove.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using TarselNumerics::ScalarType;

constexpr int64_t kCount = int64_t(1) << 24;
constexpr std::size_t kBytes = std::size_t(kCount) * sizeof(float);
constexpr int64_t kWidth = 1920, kHeight = 1080;

void keep(const std::byte *out) {
  benchmark::DoNotOptimize(out);
  benchmark::ClobberMemory();
}

void memcpy64MB(benchmark::State &state) {
  std::vector<std::byte> in(kBytes, std::byte{1}), out(kBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kBytes);
    keep(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void moveBytes64MB(benchmark::State &state) {
  std::vector<std::byte> in(kBytes, std::byte{1}), out(kBytes);
  for (auto _ : state) {
    TarselRuntime::moveBytes(out.data(), in.data(), int64_t(kBytes));
    keep(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void memcpyImage(benchmark::State &state) {
  const std::size_t bytes = std::size_t(kWidth * kHeight * 4);
  std::vector<std::byte> in(bytes, std::byte{3}), out(bytes);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), bytes);
    keep(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void imageToArray(benchmark::State &state) {
  const std::shared_ptr<TarselRuntime::PixelBuffer> image =
      TarselRuntime::PixelBuffer::create(kWidth, kHeight, uint32_t(TarselRuntime::PixelFormat::k32BGRA));
  std::vector<std::byte> out(std::size_t(kWidth * kHeight * 4));
  const int64_t shape[] = {kHeight, kWidth, 4};
  const TarselRuntime::NDArrayMutableRawView array(out, 0, ScalarType::uint8, shape);
  for (auto _ : state) {
    TarselRuntime::Arrays::copyImageToArray("bench", *image, array);
    keep(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

struct SparseInput {
  std::vector<std::byte> bitmask = std::vector<std::byte>(std::size_t(kCount / 8));
  std::vector<float> values;
  SparseInput() {
    std::mt19937 random(3);
    for (std::byte &b : bitmask)
      b = std::byte(random() & 0xFF);
    values.assign(std::size_t(kCount), 2.5f);
  }
};

void expandPlainLoop(benchmark::State &state) {
  const SparseInput input;
  std::vector<float> out(static_cast<std::size_t>(kCount));
  for (auto _ : state) {
    int64_t next = 0;
    for (int64_t p = 0; p < kCount; ++p)
      out[std::size_t(p)] =
          (uint8_t(input.bitmask[std::size_t(p / 8)]) >> (p % 8)) & 1 ? input.values[std::size_t(next++)] : 0.0f;
    keep(reinterpret_cast<std::byte *>(out.data()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void expandBitmask(benchmark::State &state) {
  const SparseInput input;
  std::vector<float> out(static_cast<std::size_t>(kCount));
  for (auto _ : state) {
    const TarselRuntime::Sparse::BitmaskBlocks blocks(input.bitmask.data(), kCount);
    blocks.expand(reinterpret_cast<const std::byte *>(input.values.data()), reinterpret_cast<std::byte *>(out.data()),
                  32);
    keep(reinterpret_cast<std::byte *>(out.data()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

BENCHMARK(memcpy64MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(moveBytes64MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(memcpyImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(imageToArray)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(expandPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(expandBitmask)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
