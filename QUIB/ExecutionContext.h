#pragma once
// The per-call context the engine hands each kernel: which call it is
// (program, symbol, calling operation), the profiler and activity the call
// reports to, the intermediate logger, the kernel's state object and the
// memory context.

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/Profiler.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace QUIB {

/// A loaded program as the engine's kernel calls refer to it. The program
/// loader derives the concrete type; the engine only passes it along.
class Program {
public:
  virtual ~Program();
};

/// One kernel call: symbol `symbolIndex` of `program`, called by the
/// operation `operationId`.
struct KernelDescriptor {
  std::shared_ptr<const Program> program;
  uint32_t symbolIndex = 0;
  uint64_t operationId = 0;
};

/// Receives the values the engine logs while it runs; the engine keeps no
/// configuration for it yet.
struct IntermediateLogger {};

/// The memory context of a running engine program; whether a call has one
/// is all that it tells.
struct MemoryContext {};

struct ExecutionContext {
  KernelDescriptor descriptor;
  TarselCommon::Profiler profiler;
  TarselCommon::ActivityIdentifier activityId{0, 0};
  IntermediateLogger intermediateLogger;
  /// The kernel's state object; null when it keeps none.
  std::shared_ptr<void> kernelState;
  std::optional<MemoryContext> memory;
};

} // namespace QUIB
