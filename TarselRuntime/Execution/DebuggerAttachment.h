#pragma once
// What execution asks of the in-process debugger. The debugger lives in a
// layer above execution (it reads call tables and executables), so execution
// reaches it only through this interface: the debugger attaches itself when
// it is linked into the program, and without it kernels run unwrapped and
// executables keep the logger they were given.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Program/DebugInfoReader.h"
#include "TarselRuntime/Program/IntermediateLogger.h"

#include <memory>
#include <span>

namespace TarselRuntime {

class DebuggerAttachment {
public:
  virtual ~DebuggerAttachment() = default;

  /// A value-inference callable wrapped so that the debugger can stop
  /// around it; any other callable unchanged. Called once per call-table
  /// entry, while the table is built.
  virtual Callable wrapForDebugging(Callable callable) const = 0;

  /// The intermediate logger of an executable built while the debugger is
  /// active, given the debug-info readers of its programs and the logger it
  /// would use otherwise.
  virtual IntermediateLogger breakpointLogger(std::span<const std::shared_ptr<DebugInfoReader>> readers,
                                              const IntermediateLogger &logger) const = 0;
};

/// Installs the process's debugger (null detaches it). The object must live
/// until it is detached.
void attachDebugger(const DebuggerAttachment *debugger) noexcept;

/// The attached debugger, or null.
const DebuggerAttachment *attachedDebugger() noexcept;

} // namespace TarselRuntime
