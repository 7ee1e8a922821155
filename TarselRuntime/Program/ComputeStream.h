#pragma once
// ComputeStream: what encoding functions and encoding-phase kernels receive
// to report and synchronise their encoded work. Every encoded operation runs
// on the CPU before the encode call returns, so a stream has no queue: it
// carries the activity and the profiler under which the encoded work is
// reported, and waiting for its work completes at once.
//
// Streams are shared (std::shared_ptr) between the caller, the bound
// function and the function state that caches one, and are immutable after
// creation, so they need no locking.

#include "TarselCommon/ActivityIdentifier.h"
#include "TarselCommon/Profiler.h"

#include <functional>
#include <memory>

namespace TarselRuntime {

class ComputeStream final {
public:
  /// A stream whose activity has every bit set in both fields and whose
  /// profiler is the disabled profiler of its own.
  ComputeStream();
  /// A new shared stream; every stream of the system is made this way.
  static std::shared_ptr<ComputeStream> create();

  ComputeStream(const ComputeStream &) = delete;
  ComputeStream &operator=(const ComputeStream &) = delete;

  const TarselCommon::ActivityIdentifier &activityId() const noexcept { return activityId_; }
  const TarselCommon::Profiler &profiler() const noexcept { return profiler_; }

  /// Whether all work encoded on the stream has run: always, since encoded
  /// work runs before encoding returns. An awaiter for coroutines uses this
  /// as its await_ready() and never suspends.
  bool isCurrentWorkCompleted() const noexcept { return true; }
  /// The continuation form of waiting for the stream's work: runs
  /// `continuation` at once, on this thread, before returning.
  void currentWorkCompleted(const std::function<void()> &continuation) const;

private:
  TarselCommon::ActivityIdentifier activityId_;
  TarselCommon::Profiler profiler_;
};

} // namespace TarselRuntime
