#include "TarselRuntime/Debugging/DebuggerHooks.h"

#include "TarselRuntime/Debugging/Debugger.h"
#include "TarselRuntime/Debugging/TensorFile.h"

#include "TarselCommon/JSONCoding.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace TarselRuntime {

namespace {

/// The addresses the hooks accept: arguments of stopping points now
/// running, counted because the same object may be presented twice, and the
/// raw copies handed out and not yet freed.
struct HookRegistry {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::size_t> guards;
  std::unordered_map<uintptr_t, std::size_t> debugInfos;
  std::map<uintptr_t, uint64_t> rawCopies;
};

HookRegistry &registry() {
  static HookRegistry instance;
  return instance;
}

void retain(std::unordered_map<uintptr_t, std::size_t> &table, const void *address) {
  ++table[reinterpret_cast<uintptr_t>(address)];
}

void release(std::unordered_map<uintptr_t, std::size_t> &table, const void *address) {
  const auto found = table.find(reinterpret_cast<uintptr_t>(address));
  if (found != table.end() && --found->second == 0)
    table.erase(found);
}

/// A copy of the guard presented at `address` (sharing its arrays); none
/// when no guard is presented there.
std::optional<NDArrayLifetimeGuard> presentedGuard(uintptr_t address) {
  if (address == 0)
    return std::nullopt;
  HookRegistry &shared = registry();
  std::lock_guard lock(shared.mutex);
  if (!shared.guards.contains(address))
    return std::nullopt;
  return *reinterpret_cast<const NDArrayLifetimeGuard *>(address);
}

std::optional<NDArraySerializationFormat> formatFromRaw(uint32_t raw) {
  for (NDArraySerializationFormat format : allSerializationFormats)
    if (static_cast<uint32_t>(format) == raw)
      return format;
  return std::nullopt;
}

std::vector<std::byte> encodeOrEmpty(const SharedNDArray &array, NDArraySerializationFormat format) {
  try {
    return serialize(array, format);
  } catch (const std::exception &) {
    return {};
  }
}

} // namespace

// --- Presented arguments ---------------------------------------------------------

Debugger::PresentedArguments::PresentedArguments(std::initializer_list<const NDArrayLifetimeGuard *> guards,
                                                 const KernelDescriptor::DebugInfo *debugInfo)
    : guards_(guards), debugInfo_(debugInfo) {
  HookRegistry &shared = registry();
  std::lock_guard lock(shared.mutex);
  for (const NDArrayLifetimeGuard *guard : guards_)
    if (guard != nullptr)
      retain(shared.guards, guard);
  if (debugInfo_ != nullptr)
    retain(shared.debugInfos, debugInfo_);
}

Debugger::PresentedArguments::~PresentedArguments() {
  HookRegistry &shared = registry();
  std::lock_guard lock(shared.mutex);
  for (const NDArrayLifetimeGuard *guard : guards_)
    if (guard != nullptr)
      release(shared.guards, guard);
  if (debugInfo_ != nullptr)
    release(shared.debugInfos, debugInfo_);
}

// --- Raw copies ----------------------------------------------------------------------

RawCopy allocateRawCopyDebugger(std::span<const std::byte> bytes) {
  if (bytes.empty())
    return {0, 0};
  void *memory = std::malloc(bytes.size());
  if (memory == nullptr)
    return {0, 0};
  std::memcpy(memory, bytes.data(), bytes.size());
  const RawCopy copy{reinterpret_cast<uintptr_t>(memory), static_cast<uint64_t>(bytes.size())};
  HookRegistry &shared = registry();
  std::lock_guard lock(shared.mutex);
  shared.rawCopies[copy.addr] = copy.count;
  return copy;
}

void deallocateRawCopyDebugger(RawCopy copy) {
  if (copy.addr == 0 || copy.count == 0)
    return;
  {
    HookRegistry &shared = registry();
    std::lock_guard lock(shared.mutex);
    const auto found = shared.rawCopies.find(copy.addr);
    if (found == shared.rawCopies.end() || found->second != copy.count)
      return;
    shared.rawCopies.erase(found);
  }
  std::free(reinterpret_cast<void *>(copy.addr));
}

// --- Arrays and debug information -------------------------------------------------------

std::vector<std::vector<std::byte>> dumpTensorsDebugger(uintptr_t address, NDArraySerializationFormat format) {
  std::vector<std::vector<std::byte>> buffers;
  const std::optional<NDArrayLifetimeGuard> guard = presentedGuard(address);
  if (!guard)
    return buffers;
  buffers.reserve(guard->tensors().size());
  for (const SharedNDArray &array : guard->tensors())
    buffers.push_back(encodeOrEmpty(array, format));
  return buffers;
}

std::vector<NDArray> readTensorsDebugger(uintptr_t address) {
  std::vector<NDArray> arrays;
  const std::optional<NDArrayLifetimeGuard> guard = presentedGuard(address);
  if (!guard)
    return arrays;
  arrays.reserve(guard->tensors().size());
  for (const SharedNDArray &array : guard->tensors())
    arrays.push_back(array.unsafeCoW());
  return arrays;
}

KernelDescriptor::DebugInfo loadKernelDebugInfoDebugger(uintptr_t address) {
  if (address == 0)
    return {};
  HookRegistry &shared = registry();
  std::lock_guard lock(shared.mutex);
  if (!shared.debugInfos.contains(address))
    return {};
  return *reinterpret_cast<const KernelDescriptor::DebugInfo *>(address);
}

std::vector<std::byte> readKernelDebugInfoDebugger(uintptr_t address) {
  try {
    const std::string text = TarselCommon::formatJSON(toJSON(loadKernelDebugInfoDebugger(address)));
    const auto *start = reinterpret_cast<const std::byte *>(text.data());
    return std::vector<std::byte>(start, start + text.size());
  } catch (const std::exception &) {
    return {};
  }
}

} // namespace TarselRuntime

// --- The C layer ---------------------------------------------------------------------------

using namespace TarselRuntime;

extern "C" TarselDebuggerRawCopy tarselDebuggerAllocateRawCopy(const void *bytes, uint64_t count) {
  if (bytes == nullptr || count == 0)
    return {0, 0};
  return allocateRawCopyDebugger(std::span<const std::byte>(static_cast<const std::byte *>(bytes), count));
}

extern "C" void tarselDebuggerDeallocateRawCopy(TarselDebuggerRawCopy copy) { deallocateRawCopyDebugger(copy); }

extern "C" uint64_t tarselDebuggerTensorCount(uintptr_t guard) {
  const std::optional<NDArrayLifetimeGuard> presented = presentedGuard(guard);
  return presented ? presented->tensors().size() : 0;
}

extern "C" TarselDebuggerRawCopy tarselDebuggerDumpTensor(uintptr_t guard, uint64_t index, uint32_t format) {
  const std::optional<NDArraySerializationFormat> chosen = formatFromRaw(format);
  const std::optional<NDArrayLifetimeGuard> presented = presentedGuard(guard);
  if (!chosen || !presented || index >= presented->tensors().size())
    return {0, 0};
  return allocateRawCopyDebugger(encodeOrEmpty(presented->tensors()[index], *chosen));
}

extern "C" TarselDebuggerRawCopy tarselDebuggerReadKernelDebugInfo(uintptr_t debugInfo) {
  return allocateRawCopyDebugger(readKernelDebugInfoDebugger(debugInfo));
}

extern "C" void tarselDebuggerActivate(void) { activateDebugger(); }

extern "C" void tarselDebuggerDeactivate(void) { deactivateDebugger(); }

extern "C" void tarselDebuggerAddFileBreakpoint(const char *filePattern, int64_t line, int64_t column) {
  if (filePattern == nullptr)
    return;
  const Debugger::BreakpointLocation location(filePattern, line < 0 ? std::nullopt : std::optional<int64_t>(line),
                                              column < 0 ? std::nullopt : std::optional<int64_t>(column));
  Debugger::addBreakpoints(std::span(&location, 1));
}

extern "C" void tarselDebuggerAddOperationNameBreakpoint(const char *name) {
  if (name == nullptr)
    return;
  const Debugger::BreakpointLocation location = Debugger::BreakpointLocation::operationName(name);
  Debugger::addBreakpoints(std::span(&location, 1));
}

extern "C" void tarselDebuggerAddZulkIDBreakpoint(uint64_t zulkID) {
  const Debugger::BreakpointLocation location = Debugger::BreakpointLocation::zulkID(zulkID);
  Debugger::addBreakpoints(std::span(&location, 1));
}
