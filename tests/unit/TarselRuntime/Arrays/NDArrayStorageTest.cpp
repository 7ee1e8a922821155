#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"
#include "tests/unit/TarselRuntime/StaleMemory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselRuntimeTests::errorText;
using TarselRuntimeTests::firstNonzeroByte;
using TarselRuntimeTests::leaveStaleHeapBlocks;
using TarselRuntimeTests::makeStale;

namespace {

// Records every call of a deallocator made by `deallocator()`.
struct DeallocationRecorder {
  std::vector<SharedMutableBytes::Buffer> calls;
  SharedMutableBytes::Deallocator deallocator() {
    return [this](SharedMutableBytes::Buffer buffer) { calls.push_back(buffer); };
  }
};

TEST(NDArrayStorage, WrappedBytesGoToTheDeallocatorOnceWhenTheLastHolderGoes) {
  std::array<std::byte, 32> memory{};
  DeallocationRecorder recorder;
  {
    NDArraySharedStorage storage(std::span<std::byte>(memory), recorder.deallocator());
    EXPECT_EQ(storage.offset(), 0);
    EXPECT_EQ(storage.baseAddress(), memory.data());
    EXPECT_FALSE(storage.box()->hasDeallocationHook());
    NDArraySharedStorage copy = storage;
    {
      NDArraySharedStorage third = copy;
    }
    EXPECT_TRUE(recorder.calls.empty());
  }
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].start, memory.data());
  EXPECT_EQ(recorder.calls[0].end, memory.data() + memory.size());
}

TEST(NDArrayStorage, BoxOffersItsBytesToTheHookBeforeReleasingThem) {
  std::array<std::byte, 8> memory{};
  std::vector<std::string> events;
  std::shared_ptr<SharedMutableBytes> kept;
  auto bytes = SharedMutableBytes::make({memory.data(), memory.data() + memory.size()},
                                        [&](SharedMutableBytes::Buffer) { events.push_back("freed"); });
  SharedMutableBytes *bytesAddress = bytes.get();

  // The hook keeps a reference: the bytes survive the box.
  auto box = NDArraySharedStorageBox::make(std::move(bytes),
                                           [&](NDArraySharedStorageBox::ReclaimState state) {
                                             events.push_back("hook");
                                             kept = state.bytes();
                                           });
  box.reset();
  EXPECT_EQ(events, (std::vector<std::string>{"hook"}));
  ASSERT_EQ(kept.get(), bytesAddress);
  EXPECT_EQ(kept->start(), memory.data());

  // A hook that keeps nothing: the bytes are freed right after it.
  events.clear();
  box = NDArraySharedStorageBox::make(std::move(kept), [&](NDArraySharedStorageBox::ReclaimState) {
    events.push_back("hook");
  });
  box.reset();
  EXPECT_EQ(events, (std::vector<std::string>{"hook", "freed"}));
}

TEST(NDArrayStorage, BytesFromOffsetRunToTheBufferEnd) {
  std::array<std::byte, 64> memory{};
  NDArraySharedStorage whole(std::span<std::byte>(memory), [](SharedMutableBytes::Buffer) {});
  NDArraySharedStorage storage(whole.box(), 16);
  EXPECT_EQ(storage.availableByteCount(), 48);
  storage.withUnsafeMutableBytes([&](std::span<std::byte> bytes) {
    EXPECT_EQ(bytes.data(), memory.data() + 16);
    EXPECT_EQ(bytes.size(), 48u);
    bytes[0] = std::byte{0x5A};
  });
  EXPECT_EQ(memory[16], std::byte{0x5A});
  int result = storage.withUnsafeMutableBytes([](std::span<std::byte> b) { return int(b.size()); });
  EXPECT_EQ(result, 48);

  NDArraySharedStorage atEnd(whole.box(), 64);
  EXPECT_TRUE(atEnd.withUnsafeMutableBytes([](std::span<std::byte> b) { return b.empty(); }));
  for (int64_t offset : {65, -1}) {
    NDArraySharedStorage outside(whole.box(), offset);
    EXPECT_THROW(outside.withUnsafeMutableBytes([](std::span<std::byte>) {}), TarselError)
        << offset;
  }
}

TEST(NDArrayStorage, BufferWithoutStartGivesAnEmptyRange) {
  NDArraySharedStorage empty(std::span<std::byte>(), [](SharedMutableBytes::Buffer) {});
  EXPECT_EQ(empty.baseAddress(), nullptr);
  EXPECT_EQ(empty.availableByteCount(), 0);
  EXPECT_TRUE(empty.withUnsafeMutableBytes([](std::span<std::byte> b) { return b.empty(); }));
  NDArraySharedStorage shifted(empty.box(), 1);
  EXPECT_EQ(shifted.availableByteCount(), -1);
  EXPECT_THROW(shifted.withUnsafeMutableBytes([](std::span<std::byte>) {}), TarselError);
}

TEST(NDArrayStorage, ErrorsOfTheBodyPassThrough) {
  NDArraySharedStorage storage = NDArraySharedStorage::allocate(4, ScalarType::uint8);
  EXPECT_THROW(storage.withUnsafeMutableBytes(
                   [](std::span<std::byte>) -> int { throw std::runtime_error("body"); }),
               std::runtime_error);
}

TEST(NDArrayStorage, CPUBufferHasExactlyTheRequestedBytes) {
  for (int64_t n : {0, 1, 24, 4096}) {
    std::shared_ptr<SharedMutableBytes> bytes = allocateCPUBuffer(n, ScalarType::float32);
    ASSERT_TRUE(bytes) << n;
    ASSERT_NE(bytes->start(), nullptr) << n;
    EXPECT_EQ(bytes->end() - bytes->start(), n);
    if (n > 0) { // the block is really writable up to its end
      bytes->start()[0] = std::byte{1};
      bytes->end()[-1] = std::byte{2};
    }
    // The box and the storage work as usual over the buffer.
    NDArraySharedStorage storage(NDArraySharedStorageBox::make(bytes), 0);
    EXPECT_EQ(storage.availableByteCount(), n);
  }
  EXPECT_EQ(errorText([] { allocateCPUBuffer(-1, ScalarType::uint8); }),
            "Cannot allocate a negative number of bytes: -1");
}

TEST(NDArrayStorage, FreshBuffersAreZeroedAndAligned) {
  constexpr int64_t MiB = int64_t(1) << 20;
  // Small blocks from the heap's bins, mid-sized ones that the heap may map
  // or reuse, and one beyond the largest size the heap ever reuses.
  const int64_t sizes[] = {0, 1, 3, 24, 100, 4096, 200000, MiB, 5 * MiB + 3, 33 * MiB};
  for (int64_t n : sizes) {
    // Two rounds: the second takes the place the first gave back.
    for (int round = 0; round < 2; ++round) {
      leaveStaleHeapBlocks(static_cast<std::size_t>(n));
      std::shared_ptr<SharedMutableBytes> bytes = allocateCPUBuffer(n, ScalarType::uint8);
      ASSERT_TRUE(bytes) << n;
      ASSERT_NE(bytes->start(), nullptr) << n;
      EXPECT_EQ(bytes->size(), n);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes->start()) % alignof(std::max_align_t), 0u)
          << n;
      EXPECT_EQ(firstNonzeroByte(bytes->buffer().span()), std::nullopt) << n << " round " << round;
      // Leftovers for the next round.
      makeStale(bytes->buffer().span());
    }
  }
}

TEST(NDArrayStorage, HeapBlocksAndStorageStartZeroed) {
  for (int64_t n : {1, 16, 24, 1000}) {
    leaveStaleHeapBlocks(static_cast<std::size_t>(n));
    std::byte *block = allocateHeapMemory(n);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(firstNonzeroByte(std::span<const std::byte>(block, static_cast<std::size_t>(n))),
              std::nullopt)
        << n;
    std::free(block);

    leaveStaleHeapBlocks(static_cast<std::size_t>(n));
    NDArraySharedStorage storage = NDArraySharedStorage::allocate(n, ScalarType::int8);
    EXPECT_EQ(firstNonzeroByte(storage.bytesFromOffset().span()), std::nullopt) << n;
  }
  // Storage for requirements: aligned rows leave padding, odd counts of
  // narrow elements leave unused bits; neither shows anything but zeros.
  const NDArrayDescriptor requirements[] = {
      NDArrayDescriptor(ScalarType::float32, {2, 3}, {1, 8, 1}, {1, 1}, {0, 1}),
      NDArrayDescriptor(ScalarType::int4, {7}),
      NDArrayDescriptor(ScalarType::uint1, {3, 3}),
  };
  for (const NDArrayDescriptor &descriptor : requirements) {
    leaveStaleHeapBlocks(static_cast<std::size_t>(descriptor.minimumByteCount()));
    NDArraySharedStorage storage(descriptor);
    EXPECT_EQ(firstNonzeroByte(storage.bytesFromOffset().span()), std::nullopt)
        << descriptor.description();
  }
}

TEST(NDArrayStorage, HeapRefusalIsLoggedAndReportedAsNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer stops the process on an impossible allocation";
#endif
  const int64_t huge = int64_t(1) << 62;
  const std::string n = std::to_string(huge);
  testing::internal::CaptureStderr();
  std::shared_ptr<SharedMutableBytes> bytes = allocateCPUBuffer(huge, ScalarType::bfloat16);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(bytes, nullptr);
  EXPECT_NE(log.find("QUIB [error]: Failed to allocate " + n + " bytes of virtual memory\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Failed to allocate " + n + " bytes of virtual memory: "), std::string::npos)
      << log;
  EXPECT_NE(log.find("QUIB [error]: Failed to allocate CPU buffer for tensor<bfloat16> (requested " +
                     n + " bytes)\n"),
            std::string::npos)
      << log;

  // The throwing forms give the out-of-memory kind, naming the size.
  struct Refusal {
    const char *label;
    std::function<void()> allocate;
    std::string expected;
  };
  const Refusal refusals[] = {
      {"allocate", [&] { NDArraySharedStorage::allocate(huge, ScalarType::int8); },
       "Cannot allocate " + n + " bytes for tensor<int8>."},
      {"requireCPUBuffer", [&] { requireCPUBuffer(huge + 1, ScalarType::uint16); },
       "Cannot allocate " + std::to_string(huge + 1) + " bytes for tensor<uint16>."},
      {"requirements",
       [&] { NDArraySharedStorage(NDArrayDescriptor(ScalarType::float32, {huge / 8, 2})); },
       "Cannot allocate " + n + " bytes for tensor<float32>."},
  };
  for (const Refusal &refusal : refusals) {
    SCOPED_TRACE(refusal.label);
    testing::internal::CaptureStderr();
    try {
      refusal.allocate();
      ADD_FAILURE() << "an impossible allocation succeeded";
    } catch (const TarselError &error) {
      EXPECT_EQ(error.kind(), TarselError::Kind::outOfMemory);
      EXPECT_EQ(error.message(), refusal.expected);
      EXPECT_EQ(error.failureReason(), "Out of memory");
    }
    testing::internal::GetCapturedStderr();
  }
}

TEST(NDArrayStorage, StorageForRequirements) {
  struct Case {
    NDArrayDescriptor descriptor;
    int64_t bytes;
  };
  const Case cases[] = {
      {NDArrayDescriptor(ScalarType::int4, {3}), 2},
      {NDArrayDescriptor(ScalarType::float32, {2, 3}, {1, 8, 1}, {1, 1}, {0, 1}), 64},
      {NDArrayDescriptor(ScalarType::float32, {}), 4},
      {NDArrayDescriptor(ScalarType::float16, {2, 0, 5}), 0},
  };
  for (const Case &c : cases) {
    NDArraySharedStorage storage(c.descriptor);
    EXPECT_EQ(storage.offset(), 0);
    EXPECT_FALSE(storage.box()->hasDeallocationHook());
    EXPECT_EQ(storage.availableByteCount(), c.bytes) << c.descriptor.description();
    EXPECT_EQ(allocateStorageBytes(c.descriptor)->size(), c.bytes);
  }
  EXPECT_EQ(errorText([] { NDArraySharedStorage(NDArrayDescriptor(ScalarType::int8, {-1, 4})); }),
            "Cannot create NDArray.Storage from unresolved NDArrayDescriptor");
}

TEST(NDArrayStorage, StorageNeedsABox) {
  EXPECT_THROW(NDArraySharedStorage(std::shared_ptr<NDArraySharedStorageBox>(), 0), TarselError);
}

} // namespace
