#pragma once
// The functions an outside debugger calls while the process is stopped at
// one of the runtime's stopping points (Debugger::didLogOutput,
// InferValueWrapper::willInferValue and didInferValue). They take the raw
// addresses of the stopping point's arguments and return plain values.
//
// Addresses come from outside the runtime, so none is trusted: a stopping
// point presents the addresses of its arguments (Debugger::PresentedArguments)
// for as long as it runs, and the hooks read only an address presented as
// the kind they expect. Address 0, or any address not presented, gives an
// empty result. The raw copies the hooks hand out are remembered too, and
// only those are freed.
//
// Two layers: C++ functions returning library values, for an evaluator that
// speaks C++, and C functions (extern "C", plain structs and integers) for
// one that does not.

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Debugging/TensorFileErrors.h"
#include "TarselRuntime/Debugging/WeakRegistry.h"
#include "TarselRuntime/Kernel/LegacyKernelDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

extern "C" {
/// A block of bytes handed to the outside debugger: its address and length;
/// (0, 0) for none.
struct TarselDebuggerRawCopy {
  uintptr_t addr;
  uint64_t count;
};
}

namespace TarselRuntime {

namespace Debugger {

/// Presents the addresses of a stopping point's arguments to the hooks for
/// the lifetime of this object. The objects must outlive it.
class PresentedArguments {
public:
  PresentedArguments(std::initializer_list<const NDArrayLifetimeGuard *> guards,
                     const KernelDescriptor::DebugInfo *debugInfo);
  ~PresentedArguments();
  PresentedArguments(const PresentedArguments &) = delete;
  PresentedArguments &operator=(const PresentedArguments &) = delete;

private:
  std::vector<const NDArrayLifetimeGuard *> guards_;
  const KernelDescriptor::DebugInfo *debugInfo_;
};

} // namespace Debugger

using RawCopy = TarselDebuggerRawCopy;

/// A new allocation holding the bytes; (0, 0) for no bytes or when memory
/// runs out.
RawCopy allocateRawCopyDebugger(std::span<const std::byte> bytes);
/// Frees a copy made by allocateRawCopyDebugger; anything else (address 0,
/// count 0, an address or count it did not hand out, a copy already freed)
/// is left alone.
void deallocateRawCopyDebugger(RawCopy copy);

/// Each array of the guard presented at `address`, encoded as a tensor file
/// of `format`, one buffer per array in order; an array that cannot be
/// encoded gives an empty buffer in its place. An address not presented
/// gives an empty list.
std::vector<std::vector<std::byte>> dumpTensorsDebugger(uintptr_t address, NDArraySerializationFormat format);
/// One array per array of the guard presented at `address`, sharing its
/// storage and layout; an empty list for an address not presented.
std::vector<NDArray> readTensorsDebugger(uintptr_t address);
/// A copy of the debug information presented at `address`; for an address
/// not presented, identifier 0, no locations, an empty name, no metadata.
KernelDescriptor::DebugInfo loadKernelDebugInfoDebugger(uintptr_t address);
/// The same value as JSON text; empty when encoding fails.
std::vector<std::byte> readKernelDebugInfoDebugger(uintptr_t address);

} // namespace TarselRuntime

extern "C" {
// The C layer. Results that are bytes come as raw copies, which the caller
// frees with tarselDebuggerDeallocateRawCopy.

TarselDebuggerRawCopy tarselDebuggerAllocateRawCopy(const void *bytes, uint64_t count);
void tarselDebuggerDeallocateRawCopy(TarselDebuggerRawCopy copy);
/// The number of arrays of the guard presented at `guard`; 0 when none is.
uint64_t tarselDebuggerTensorCount(uintptr_t guard);
/// Array `index` of the guard presented at `guard`, encoded in `format` (0
/// NumPy, 1 the own format); (0, 0) for an unknown guard, an index past the
/// end, an unknown format or an array that cannot be encoded.
TarselDebuggerRawCopy tarselDebuggerDumpTensor(uintptr_t guard, uint64_t index, uint32_t format);
/// The debug information presented at `debugInfo` as JSON text; the empty
/// value's JSON for an unknown address.
TarselDebuggerRawCopy tarselDebuggerReadKernelDebugInfo(uintptr_t debugInfo);
/// Switch the debugger on and off, and add breakpoints (texts must be
/// NUL-terminated; a null text adds nothing; a negative line or column
/// means none).
void tarselDebuggerActivate(void);
void tarselDebuggerDeactivate(void);
void tarselDebuggerAddFileBreakpoint(const char *filePattern, int64_t line, int64_t column);
void tarselDebuggerAddOperationNameBreakpoint(const char *name);
void tarselDebuggerAddZulkIDBreakpoint(uint64_t zulkID);
}
