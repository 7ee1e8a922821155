#pragma once
// A loaded inference function: its descriptor, the pool of its states, the
// array pool that outputs without a caller view are allocated from, and the
// summary of how long its runs take. Copies share the pools and the summary
// and may run calls from any number of threads at once; each call takes its
// own state.

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/NDArrayPool.h"
#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/Executable.h"
#include "TarselRuntime/Execution/Task.h"
#include "TarselRuntime/Kernel/NamedMutableViews.h"
#include "TarselRuntime/Model/AsyncValue.h"
#include "TarselRuntime/Model/FunctionStatePool.h"
#include "TarselRuntime/Model/InferenceFunctionDescriptor.h"
#include "TarselRuntime/Model/InferenceFunctionState.h"
#include "TarselRuntime/Model/NamedInputs.h"
#include "TarselRuntime/Model/RunDurations.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TarselRuntime {

class FunctionStatePool;

class InferenceFunction {
public:
  /// Describes the function and makes its pool with one complete state
  /// (call table resolved with `resolver`, setup run). The errors of making
  /// that state are thrown.
  InferenceFunction(std::shared_ptr<const Executable> executable, CallTableResolver resolver,
                    std::vector<AIModel> dependencies);

  const InferenceFunctionDescriptor &descriptor() const noexcept { return descriptor_; }
  const std::shared_ptr<FunctionStatePool> &statePool() const noexcept { return statePool_; }
  const std::shared_ptr<NDArrayPool> &ndArrayPool() const noexcept { return ndArrayPool_; }
  /// Filled by callers that choose where to run a call from its length.
  RunDurations &runDurations() const noexcept { return *runDurations_; }

  /// One call on the calling thread: takes a state, binds the named inputs,
  /// state views and output views, runs, gives the state back and returns
  /// the results that had no caller view. The caller's arrays are used in
  /// place and must stay alive until the call returns. Every failure gives
  /// the state back before the error is thrown.
  InferenceFunctionOutputs run(const InferenceFunctionInputs &inputs, InferenceFunctionMutableViews states = {},
                               InferenceFunctionMutableViews outputViews = {}) const;
  /// The same with arrays as the inputs, each bound through its view.
  InferenceFunctionOutputs run(const std::map<std::string, NDArray> &inputs,
                               InferenceFunctionMutableViews states = {},
                               InferenceFunctionMutableViews outputViews = {}) const;

  /// One call against the caller's compute stream, on the calling thread.
  /// Inputs are read in place; states and output views are written in
  /// place and, after success, carry the event (stream, 0). Returns the
  /// outputs without a view, each with the event (stream, 0).
  InferenceNameMap<std::shared_ptr<const AsyncValue>>
  encode(const InferenceNameMap<std::shared_ptr<const AsyncValue>> &inputs, const AsyncMutableViews &states,
         const AsyncMutableViews &outputViews, std::shared_ptr<ComputeStream> stream) const;

  /// One call against the caller's compute stream, on the calling thread;
  /// every output that is not a state must have a view (else TarselError
  /// (missingValue) "unsafeEncode must be provided output views for each
  /// output. Missing view for <name>."). All work has finished on return.
  void unsafeEncode(const InferenceFunctionInputs &inputs, InferenceFunctionMutableViews states,
                    InferenceFunctionMutableViews outputViews, std::shared_ptr<ComputeStream> stream) const;

  /// run() as a task on the process-wide executor.
  Task<InferenceFunctionOutputs> runAsync(InferenceFunctionInputs inputs, InferenceFunctionMutableViews states = {},
                                          InferenceFunctionMutableViews outputViews = {}) const;

private:
  InferenceFunctionState::CallResult bindAndRun(const InferenceFunctionInputs &inputs,
                                                InferenceFunctionMutableViews states,
                                                InferenceFunctionMutableViews outputViews,
                                                std::shared_ptr<ComputeStream> stream) const;

  InferenceFunctionDescriptor descriptor_;
  std::shared_ptr<FunctionStatePool> statePool_;
  std::shared_ptr<NDArrayPool> ndArrayPool_;
  std::shared_ptr<RunDurations> runDurations_;
};

} // namespace TarselRuntime
