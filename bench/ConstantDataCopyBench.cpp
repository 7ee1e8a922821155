// Copies of constant data into the program file's layout against memcpy of
// the bytes written: 64 MiB of float32 (a block move), and 16 M 4-bit
// elements, held a byte each by MLIR and packed two per byte in the file.

#include "compiler/dialects/tarsel/ConstantDataCopy.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/MLIRContext.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace mlir;

namespace {

constexpr int64_t kElements = 16 * 1024 * 1024;

/// A dense attribute of `kElements` elements of `elementType` over
/// `bytesPerElement` filled bytes each, and a destination of `fileBytes`.
struct Payload {
  Payload(Type (*makeType)(MLIRContext *), size_t bytesPerElement, size_t fileBytes)
      : destination(fileBytes) {
    std::vector<char> raw(kElements * bytesPerElement);
    for (size_t i = 0; i < raw.size(); ++i)
      raw[i] = static_cast<char>(i * 131 + 7);
    auto type = RankedTensorType::get({kElements}, makeType(&context));
    attr = DenseElementsAttr::getFromRawBuffer(type, raw);
    packed.assign(fileBytes, 1);
  }

  MLIRContext context;
  DenseElementsAttr attr;
  std::vector<char> destination;
  std::vector<char> packed;
};

Type float32(MLIRContext *context) { return Float32Type::get(context); }
Type int4(MLIRContext *context) { return IntegerType::get(context, 4); }

Payload &floats() {
  static Payload payload(float32, 4, kElements * 4);
  return payload;
}

Payload &nibbles() {
  static Payload payload(int4, 1, kElements / 2);
  return payload;
}

void copyEachIteration(benchmark::State &state, Payload &payload) {
  for (auto _ : state) {
    if (failed(tarsel::copyElementsAttrData(UnknownLoc::get(&payload.context), payload.attr,
                                            payload.destination.data(),
                                            payload.destination.size())))
      state.SkipWithError("the copy failed");
    benchmark::DoNotOptimize(payload.destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * payload.destination.size());
}

void memcpyEachIteration(benchmark::State &state, Payload &payload) {
  for (auto _ : state) {
    std::memcpy(payload.destination.data(), payload.packed.data(), payload.destination.size());
    benchmark::DoNotOptimize(payload.destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * payload.destination.size());
}

void BM_Memcpy64MiB(benchmark::State &state) { memcpyEachIteration(state, floats()); }
void BM_CopyFloat32_64MiB(benchmark::State &state) { copyEachIteration(state, floats()); }
void BM_MemcpyPacked4Bit(benchmark::State &state) { memcpyEachIteration(state, nibbles()); }
void BM_CopyPack4Bit(benchmark::State &state) { copyEachIteration(state, nibbles()); }

} // namespace

BENCHMARK(BM_Memcpy64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFloat32_64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPacked4Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPack4Bit)->Unit(benchmark::kMillisecond);
