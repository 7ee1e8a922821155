#include "TarselRuntime/Support/Executor.h"

#include "TarselRuntime/Support/Log.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

namespace TarselRuntime {

namespace {
/// The pool whose worker the current thread is; null elsewhere.
thread_local const Executor *currentExecutor = nullptr;
} // namespace

Executor::Executor(std::size_t threadCount) {
  if (threadCount == 0)
    threadCount = 1;
  workers_.reserve(threadCount);
  for (std::size_t i = 0; i < threadCount; ++i) {
    try {
      workers_.emplace_back([this] { workerLoop(); });
    } catch (const std::system_error &error) {
      // The system may refuse threads (memory or thread limits). The workers
      // already running do all the work; without any there is no pool, and
      // the refusal is the caller's.
      if (workers_.empty())
        throw;
      Log::emit("The executor runs " + std::to_string(workers_.size()) + " of " +
                    std::to_string(threadCount) + " workers: " + error.what(),
                Log::Severity::error);
      break;
    }
  }
}

Executor::~Executor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  available_.notify_all();
  for (std::thread &worker : workers_)
    worker.join();
}

Executor &Executor::shared() {
  // Never destroyed: work may still be queued or suspended while static
  // objects are torn down at exit, and joining then could wait forever.
  static Executor *const pool = new Executor(std::thread::hardware_concurrency());
  return *pool;
}

void Executor::post(Work work) {
  if (!work)
    throw std::invalid_argument("The executor needs a work item to run.");
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  available_.notify_one();
}

bool Executor::isWorkerThread() const noexcept { return currentExecutor == this; }

void Executor::workerLoop() {
  currentExecutor = this;
  for (;;) {
    Work work;
    {
      std::unique_lock lock(mutex_);
      available_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty())
        return; // stopping, and everything queued has run
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      work();
    } catch (const std::exception &error) {
      Log::emit(std::string("An executor work item failed: ") + error.what(), Log::Severity::error);
    } catch (...) {
      Log::emit("An executor work item failed with an unknown error.", Log::Severity::error);
    }
  }
}

} // namespace TarselRuntime
