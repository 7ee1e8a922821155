// Large casts are split across threads; the bytes they write must not depend
// on the number of workers, for any pair of types and any layout, and a cast
// started on a worker must finish while the other workers are busy.

#include "tests/unit/TarselKernels/Cast/CastTestSupport.h"

#include "TarselRuntime/Support/ParallelFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <latch>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace CastTests;
using TarselRuntime::Executor;
using TarselRuntime::ParallelExecutorScope;

/// Pseudo-random bytes (any pattern: NaNs, subnormals, every integer),
/// eight at a time from a 64-bit generator.
std::vector<std::byte> randomBytes(std::size_t size, uint64_t seed) {
  std::vector<std::byte> bytes(size);
  std::mt19937_64 random(seed);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const uint64_t word = random();
    std::memcpy(bytes.data() + i, &word, 8);
  }
  for (; i < size; ++i)
    bytes[i] = std::byte(random());
  return bytes;
}

/// One cast of `count` elements over blocks laid out as given; returns the
/// destination block.
struct Layout {
  const char *name;
  std::vector<int64_t> sourceShape, sourceStrides, destinationShape, destinationStrides;
};

std::vector<std::byte> castOn(Executor &pool, ScalarType from, ScalarType to, const Layout &layout, Mode mode,
                              const std::vector<std::byte> &source, std::size_t destinationSize) {
  std::vector<std::byte> in = source, out(destinationSize, std::byte{0x5A});
  ParallelExecutorScope scope(pool);
  castArrays(arrayOver(in, from, layout.sourceShape, layout.sourceStrides),
             arrayOver(out, to, layout.destinationShape, layout.destinationStrides), mode);
  return out;
}

TEST(CastParallelTest, EveryPairGivesTheSameBytesOnOneAndManyWorkers) {
  // An odd count leaves a partial block of 8 and a partial byte of packed
  // types; large enough that every pair is split.
  constexpr int64_t count = 300001;
  const Layout dense{"dense", {count}, {}, {count}, {}};
  Executor one(1), many(16);
  uint32_t seed = 1;
  for (ScalarType from : supportedTypes())
    for (ScalarType to : supportedTypes()) {
      SCOPED_TRACE(std::string(TarselNumerics::name(from)) + " -> " + std::string(TarselNumerics::name(to)));
      const std::vector<std::byte> source = randomBytes(denseBytes(from, count), seed++);
      const std::size_t size = denseBytes(to, count);
      EXPECT_TRUE(castOn(one, from, to, dense, Mode::fast, source, size) ==
                  castOn(many, from, to, dense, Mode::fast, source, size));
    }
}

TEST(CastParallelTest, StridedTransposedAndPackedLayoutsGiveTheSameBytesOnOneAndManyWorkers) {
  const std::vector<Layout> layouts = {
      {"strided source", {200000}, {3}, {200000}, {}},
      {"strided destination", {200000}, {}, {200000}, {2}},
      {"transposed source", {517, 1031}, {1, 517}, {517, 1031}, {}},
      {"reshaped destination", {300, 1000}, {}, {1000, 300}, {}},
  };
  const std::vector<std::pair<ScalarType, ScalarType>> pairs = {
      {ScalarType::float32, ScalarType::float16}, {ScalarType::int8, ScalarType::float32},
      {ScalarType::uint8, ScalarType::int4},      {ScalarType::uint4, ScalarType::bfloat16},
      {ScalarType::float64, ScalarType::cfloat32}, {ScalarType::float16, ScalarType::float8e4m3fn},
  };
  Executor one(1), many(16);
  uint32_t seed = 100;
  for (const Layout &layout : layouts)
    for (const auto &[from, to] : pairs)
      for (Mode mode : {Mode::fast, Mode::reference}) {
        SCOPED_TRACE(std::string(layout.name) + ": " + std::string(TarselNumerics::name(from)) + " -> " +
                     std::string(TarselNumerics::name(to)) + (mode == Mode::fast ? " fast" : " reference"));
        // Blocks big enough for the strided layouts.
        const std::vector<std::byte> source = randomBytes(denseBytes(from, 600000 * 3), seed++);
        const std::size_t size = denseBytes(to, 600000 * 2);
        EXPECT_TRUE(castOn(one, from, to, layout, mode, source, size) ==
                    castOn(many, from, to, layout, mode, source, size));
      }
}

TEST(CastParallelTest, ALargeCastOnAWorkerFinishesWhileTheOtherWorkersAreBlocked) {
  Executor pool(4);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::latch blocked(3);
  for (int i = 0; i < 3; ++i)
    pool.post([&blocked, released] {
      blocked.count_down();
      released.wait();
    });
  blocked.wait();

  constexpr int64_t count = int64_t(1) << 24;
  std::vector<float> values(count);
  for (int64_t i = 0; i < count; ++i)
    values[static_cast<std::size_t>(i)] = static_cast<float>(i % 100000) * 0.125f;
  std::vector<std::byte> in(reinterpret_cast<const std::byte *>(values.data()),
                            reinterpret_cast<const std::byte *>(values.data() + count));
  std::vector<std::byte> out(static_cast<std::size_t>(count) * 2);
  std::promise<void> done;
  pool.post([&] {
    ParallelExecutorScope scope(pool);
    castArrays(arrayOver(in, ScalarType::float32, {count}), arrayOver(out, ScalarType::float16, {count}),
               Mode::fast);
    done.set_value();
  });
  // Guards against a hang only: the cast itself takes milliseconds.
  const bool finished = done.get_future().wait_for(std::chrono::minutes(2)) == std::future_status::ready;
  release.set_value();
  ASSERT_TRUE(finished);
  const auto *halves = reinterpret_cast<const _Float16 *>(out.data());
  for (int64_t i = 0; i < count; i += 4099)
    EXPECT_EQ(static_cast<float>(halves[i]), static_cast<float>(static_cast<_Float16>(values[static_cast<std::size_t>(i)])))
        << i;
}

} // namespace
