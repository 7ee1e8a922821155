// The hooks an outside debugger calls at a stopping point: raw copies,
// arrays and debug information read by address, and the refusal of every
// address that no stopping point presents.

#include "TarselRuntime/Debugging/DebuggerHooks.h"

#include "TarselRuntime/Debugging/TensorFile.h"
#include "tests/unit/TarselRuntime/DebuggerTestSupport.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include "TarselCommon/JSONCoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;
using TarselNumerics::ScalarType;

namespace {

uintptr_t addressOf(const void *object) { return reinterpret_cast<uintptr_t>(object); }

std::vector<std::byte> bytesOf(const std::string &text) {
  const auto *start = reinterpret_cast<const std::byte *>(text.data());
  return std::vector<std::byte>(start, start + text.size());
}

KernelDescriptor::DebugInfo sampleDebugInfo() {
  return callDebugInfo({fileLocation("src/model.py", 12, 3)}, "test.scale", 41);
}

TEST(DebuggerHooksTest, RawCopiesHoldTheBytesAndOnlyHandedOutCopiesAreFreed) {
  EXPECT_EQ(allocateRawCopyDebugger({}).addr, 0u);
  EXPECT_EQ(allocateRawCopyDebugger({}).count, 0u);
  deallocateRawCopyDebugger({0, 0});

  const std::vector<std::byte> bytes = bytesOf("tensor bytes");
  const RawCopy copy = allocateRawCopyDebugger(bytes);
  ASSERT_NE(copy.addr, 0u);
  ASSERT_EQ(copy.count, bytes.size());
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void *>(copy.addr), bytes.data(), bytes.size()), 0);
  EXPECT_NE(copy.addr, addressOf(bytes.data())) << "a copy, not the caller's bytes";

  // A wrong length, a foreign address and a second free are all left alone
  // (under the address sanitizer a wrong free would end the test).
  deallocateRawCopyDebugger({copy.addr, copy.count + 1});
  deallocateRawCopyDebugger({addressOf(bytes.data()), bytes.size()});
  deallocateRawCopyDebugger(copy);
  deallocateRawCopyDebugger(copy);

  const TarselDebuggerRawCopy fromC = tarselDebuggerAllocateRawCopy(bytes.data(), bytes.size());
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void *>(fromC.addr), bytes.data(), bytes.size()), 0);
  tarselDebuggerDeallocateRawCopy(fromC);
  EXPECT_EQ(tarselDebuggerAllocateRawCopy(nullptr, 5).addr, 0u);
}

TEST(DebuggerHooksTest, ArraysOfAPresentedGuardAreDumpedAndRead) {
  const SharedNDArray values = floats({1.5f, -2}, {2});
  const SharedNDArray packed{NDArrayDescriptor(ScalarType::int4, {3})};
  const NDArrayLifetimeGuard guard({values, packed});
  const Debugger::PresentedArguments presented({&guard}, nullptr);

  const std::vector<std::vector<std::byte>> dumped =
      dumpTensorsDebugger(addressOf(&guard), NDArraySerializationFormat::numpy);
  ASSERT_EQ(dumped.size(), 2u);
  EXPECT_EQ(dumped[0], serialize(values, NDArraySerializationFormat::numpy));
  EXPECT_EQ(dumped[0].size(), 128u + 8u);
  EXPECT_TRUE(dumped[1].empty()) << "int4 has no NumPy form";
  const auto own = dumpTensorsDebugger(addressOf(&guard), NDArraySerializationFormat::quib);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0], serialize(values, NDArraySerializationFormat::quib));

  const std::vector<NDArray> read = readTensorsDebugger(addressOf(&guard));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].layout(), values.layout());
  EXPECT_EQ(read[0].storage().baseAddress(), values.storage().baseAddress()) << "shares the storage";
  EXPECT_EQ(read[0].storage().box(), values.storage().box());
  EXPECT_EQ(read[1].layout(), packed.layout());

  // The C layer: count, one array at a time, every index and format checked.
  EXPECT_EQ(tarselDebuggerTensorCount(addressOf(&guard)), 2u);
  const TarselDebuggerRawCopy first = tarselDebuggerDumpTensor(addressOf(&guard), 0, 0);
  ASSERT_EQ(first.count, dumped[0].size());
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void *>(first.addr), dumped[0].data(), first.count), 0);
  tarselDebuggerDeallocateRawCopy(first);
  for (const auto &[index, format] : std::vector<std::pair<uint64_t, uint32_t>>{{1, 0}, {2, 0}, {~0ull, 1}, {0, 2}})
    EXPECT_EQ(tarselDebuggerDumpTensor(addressOf(&guard), index, format).addr, 0u) << index << " " << format;
}

TEST(DebuggerHooksTest, AddressesNotPresentedGiveEmptyResults) {
  const SharedNDArray values = floats({1, 2}, {2});
  const NDArrayLifetimeGuard guard({values});
  const KernelDescriptor::DebugInfo info = sampleDebugInfo();
  const std::vector<uintptr_t> addresses = {0, addressOf(&guard), addressOf(&info), addressOf(&values)};
  {
    // Presented, but each as the other kind.
    const NDArrayLifetimeGuard other({values});
    const KernelDescriptor::DebugInfo otherInfo = sampleDebugInfo();
    const Debugger::PresentedArguments presented({&other}, &otherInfo);
    EXPECT_EQ(loadKernelDebugInfoDebugger(addressOf(&other)), KernelDescriptor::DebugInfo());
    EXPECT_TRUE(readTensorsDebugger(addressOf(&otherInfo)).empty());
  }
  for (uintptr_t address : addresses) {
    EXPECT_TRUE(dumpTensorsDebugger(address, NDArraySerializationFormat::numpy).empty());
    EXPECT_TRUE(readTensorsDebugger(address).empty());
    EXPECT_EQ(loadKernelDebugInfoDebugger(address), KernelDescriptor::DebugInfo());
    EXPECT_EQ(tarselDebuggerTensorCount(address), 0u);
    EXPECT_EQ(tarselDebuggerDumpTensor(address, 0, 0).addr, 0u);
  }
  // A guard is accepted only while its stopping point runs.
  {
    const Debugger::PresentedArguments presented({&guard}, &info);
    EXPECT_EQ(readTensorsDebugger(addressOf(&guard)).size(), 1u);
  }
  EXPECT_TRUE(readTensorsDebugger(addressOf(&guard)).empty());
}

TEST(DebuggerHooksTest, DebugInfoIsCopiedAndEncodedAsJSON) {
  const KernelDescriptor::DebugInfo info = sampleDebugInfo();
  const Debugger::PresentedArguments presented({}, &info);
  EXPECT_EQ(loadKernelDebugInfoDebugger(addressOf(&info)), info);

  const std::vector<std::byte> json = readKernelDebugInfoDebugger(addressOf(&info));
  const std::string text(reinterpret_cast<const char *>(json.data()), json.size());
  llvm::Expected<llvm::json::Value> parsed = llvm::json::parse(text);
  ASSERT_TRUE(static_cast<bool>(parsed)) << text;
  EXPECT_EQ(KernelDescriptor::DebugInfo::fromJSON(*parsed), info);

  const TarselDebuggerRawCopy fromC = tarselDebuggerReadKernelDebugInfo(addressOf(&info));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(fromC.addr), fromC.count), text);
  tarselDebuggerDeallocateRawCopy(fromC);

  // Address 0: the empty value, still encoded.
  const std::vector<std::byte> empty = readKernelDebugInfoDebugger(0);
  llvm::Expected<llvm::json::Value> emptyParsed =
      llvm::json::parse(std::string(reinterpret_cast<const char *>(empty.data()), empty.size()));
  ASSERT_TRUE(static_cast<bool>(emptyParsed));
  EXPECT_EQ(KernelDescriptor::DebugInfo::fromJSON(*emptyParsed), KernelDescriptor::DebugInfo());
}

TEST(DebuggerHooksTest, TheCLayerSwitchesTheDebuggerAndAddsBreakpoints) {
  DebuggerReset reset;
  tarselDebuggerActivate();
  EXPECT_EQ(debuggerState(), DebuggerState::active);
  tarselDebuggerAddFileBreakpoint("model\\.py", 12, -1);
  tarselDebuggerAddFileBreakpoint(nullptr, 1, 1);
  tarselDebuggerAddOperationNameBreakpoint("conv");
  tarselDebuggerAddOperationNameBreakpoint(nullptr);
  tarselDebuggerAddZulkIDBreakpoint(7);
  EXPECT_EQ(Debugger::breakpoints(),
            (std::vector<Debugger::BreakpointLocation>{Debugger::BreakpointLocation("model\\.py", 12),
                                                       Debugger::BreakpointLocation::operationName("conv"),
                                                       Debugger::BreakpointLocation::zulkID(7)}));
  tarselDebuggerDeactivate();
  EXPECT_EQ(debuggerState(), DebuggerState::inactive);
}

} // namespace
