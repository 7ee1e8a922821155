#pragma once
// Executor: the process-wide pool of worker threads that runs the runtime's
// asynchronous work. Work items are posted and run once, in no guaranteed
// order, on one of the workers. Nothing posted here may block a worker while
// it waits for other work: code that must wait hands over a continuation
// (see Task.h and CPUEvent.h) and returns.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace TarselRuntime {

class Executor {
public:
  using Work = std::function<void()>;

  /// A pool of `threadCount` workers (at least one). When the system
  /// refuses some of the threads the pool keeps those it started (logged);
  /// when it refuses the first, the std::system_error is thrown.
  explicit Executor(std::size_t threadCount);
  /// Runs the work that is still queued, then joins the workers.
  ~Executor();

  Executor(const Executor &) = delete;
  Executor &operator=(const Executor &) = delete;

  /// The process-wide pool: as many workers as the machine has hardware
  /// threads, created on first use and kept until the process ends.
  static Executor &shared();

  /// Queues `work` (non-empty, else std::invalid_argument). An exception
  /// that escapes a work item is logged and dropped; it does not end the
  /// worker.
  void post(Work work);

  std::size_t threadCount() const noexcept { return workers_.size(); }
  /// Whether the calling thread is one of this pool's workers.
  bool isWorkerThread() const noexcept;

private:
  void workerLoop();

  std::mutex mutex_;
  std::condition_variable available_;
  std::deque<Work> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

/// Queues `work` on the process-wide executor.
inline void post(Executor::Work work) { Executor::shared().post(std::move(work)); }

} // namespace TarselRuntime
