#pragma once
// The in-process debugger: a process-wide on/off switch (DebuggerState.h),
// a list of breakpoints, and the stopping points where an outside debugger
// running in this process sets its own native breakpoints to look at a
// kernel's arrays and debug information (see DebuggerHooks.h for the
// functions it calls while stopped there).
//
// Breakpoints are matched in two places:
// - kernels of the register interface run through the value-inference
//   wrapper (InferValueWrapper.h), which tests the call's debug information
//   with Debugger::hitsBreakpoint() on every call while the debugger is
//   active;
// - operations of delegate programs are resolved from the debug-info files
//   when an executable is built (makeBreakpointLogger) and reach the
//   stopping point Debugger::didLogOutput through the intermediate logger.
//
// Activation and deactivation empty the breakpoint list, so breakpoints are
// added after activating. The breakpoint list, the call-table registry and
// the stopping-point handler each have their own mutex.

#include "TarselRuntime/Debugging/WeakRegistry.h"
#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Kernel/LegacyKernelDescriptor.h"
#include "TarselRuntime/Program/DebugInfoReader.h"
#include "TarselRuntime/Program/IntermediateLogger.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace TarselRuntime {

namespace Debugger {

/// Where to stop: a source position by file-name pattern, a kernel name,
/// or an operation identifier.
class BreakpointLocation {
public:
  struct SourceLocation {
    /// A regular expression (POSIX extended syntax), matched anywhere in
    /// the file name.
    std::string filePattern;
    std::optional<int64_t> line;
    std::optional<int64_t> column;
    friend bool operator==(const SourceLocation &, const SourceLocation &) = default;
  };
  struct OperationName {
    std::string name;
    friend bool operator==(const OperationName &, const OperationName &) = default;
  };
  struct ZulkID {
    uint64_t id = 0;
    friend bool operator==(const ZulkID &, const ZulkID &) = default;
  };
  using Value = std::variant<SourceLocation, OperationName, ZulkID>;

  explicit BreakpointLocation(std::string filePattern, std::optional<int64_t> line = std::nullopt,
                              std::optional<int64_t> column = std::nullopt)
      : value_(SourceLocation{std::move(filePattern), line, column}) {}
  static BreakpointLocation operationName(std::string name) {
    return BreakpointLocation(OperationName{std::move(name)});
  }
  static BreakpointLocation zulkID(uint64_t id) { return BreakpointLocation(ZulkID{id}); }

  const Value &value() const noexcept { return value_; }

  /// "file: <pattern>[:<line>[:<column>]]" (a column is shown only with a
  /// line), "op: <name>" or "zulkID: <decimal>".
  std::string description() const;

  /// Whether the breakpoint stops at the given place. A source location
  /// needs a file name containing a match of the pattern (a pattern that
  /// does not compile matches nothing) and the line and column where the
  /// breakpoint sets them; an operation name needs an exactly equal name;
  /// an identifier an equal identifier.
  bool matches(const std::optional<std::string> &fileName, std::optional<int64_t> line = std::nullopt,
               std::optional<int64_t> column = std::nullopt,
               const std::optional<std::string> &operationName = std::nullopt,
               std::optional<uint64_t> zulkID = std::nullopt) const;

  friend bool operator==(const BreakpointLocation &, const BreakpointLocation &) = default;

private:
  explicit BreakpointLocation(Value value) : value_(std::move(value)) {}
  Value value_;
};

/// Appends breakpoints, in order.
void addBreakpoints(std::span<const BreakpointLocation> locations);
void clearBreakpoints();
/// A copy of the list, in the order added.
std::vector<BreakpointLocation> breakpoints();

/// Whether makeBreakpointLogger leaves out main-program operations that no
/// delegate operation matches. Initially true; anyone may change it.
std::atomic<bool> &useIntermediateLoggerForDelegatesOnly() noexcept;

/// Whether a kernel call with this debug information hits a breakpoint:
/// first any source-location breakpoint against each of its source
/// locations in order, then an operation-name breakpoint equal to its
/// name, then an identifier breakpoint equal to its zulkId.
bool hitsBreakpoint(const KernelDescriptor::DebugInfo &debugInfo);

/// Called at the output stopping point; see setDidLogOutputHandler.
using DidLogOutputHandler = std::function<void(const NDArrayLifetimeGuard &output, int64_t index,
                                               const KernelDescriptor::DebugInfo &debugInfo)>;
/// Installs (or, with an empty function, removes) the handler that the
/// output stopping point calls. None is installed by the runtime itself.
void setDidLogOutputHandler(DidLogOutputHandler handler);

/// The stopping point for outputs of delegate operations that hit a
/// breakpoint: calls the installed handler, if any, with its arguments.
/// Never inlined, under a stable exported name, so that a native debugger
/// can stop in it.
[[gnu::noinline, gnu::used, gnu::visibility("default")]] void
didLogOutput(const NDArrayLifetimeGuard &output, int64_t index, const KernelDescriptor::DebugInfo &debugInfo);

} // namespace Debugger

/// Does nothing; kept so that a front end has a fixed first call.
void initializeDebugger();
/// Switches the debugger on. When it was off, the breakpoint list is
/// emptied; otherwise nothing happens.
void activateDebugger();
/// Switches the debugger off. When it was on, the breakpoint list is
/// emptied; otherwise nothing happens.
void deactivateDebugger();

/// Records a call table while it lives. Its value-inference kernels were
/// already wrapped when it was built (buildCallTable), so registration
/// changes none of its entries, whatever the debugger's state.
void registerCallTable(const std::shared_ptr<const CallTable> &callTable);
/// The registered call tables still alive, in registration order.
std::vector<std::shared_ptr<const CallTable>> registeredCallTables();

/// The intermediate logger for a new executable built while the debugger
/// is active, with the debug-info readers of its programs: `logger`
/// unchanged when no breakpoint resolves to a logged operation, else an
/// enabled logger that also logs the resolved (main operation, delegate
/// operation) pairs and presents their outputs at Debugger::didLogOutput,
/// passing everything the old logger asked for on to it.
IntermediateLogger makeBreakpointLogger(std::span<const std::shared_ptr<DebugInfoReader>> readers,
                                        const IntermediateLogger &logger);

} // namespace TarselRuntime
