#include "TarselRuntime/Support/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace TarselRuntime {

namespace {

thread_local Executor *scopedExecutor = nullptr;

Executor &loopExecutor() { return scopedExecutor ? *scopedExecutor : Executor::shared(); }

/// One loop's chunks, shared by the caller and the helpers it posted. A
/// helper that starts after every chunk was taken finds nothing to do and
/// never touches the body, which may be gone by then.
struct Loop {
  int64_t begin = 0;
  int64_t end = 0;
  int64_t chunk = 0;
  int64_t chunkCount = 0;
  detail::ChunkBody body{};
  std::atomic<int64_t> next{0};
  std::atomic<int64_t> finished{0};
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  std::exception_ptr error;

  /// Takes and runs chunks until none is left.
  void work() {
    for (int64_t index = next.fetch_add(1, std::memory_order_relaxed); index < chunkCount;
         index = next.fetch_add(1, std::memory_order_relaxed)) {
      if (!failed.load(std::memory_order_relaxed)) {
        const int64_t first = begin + index * chunk;
        const int64_t last = std::min(end, first + chunk);
        try {
          body.call(body.object, first, last);
        } catch (...) {
          std::lock_guard lock(errorMutex);
          if (!error)
            error = std::current_exception();
          failed.store(true, std::memory_order_relaxed);
        }
      }
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == chunkCount)
        finished.notify_all();
    }
  }
};

} // namespace

namespace detail {

void runParallel(int64_t begin, int64_t end, int64_t grain, ChunkBody body) {
  Executor &executor = loopExecutor();
  const auto threads = static_cast<int64_t>(executor.threadCount());
  const int64_t count = end - begin;
  // A few chunks per thread even out chunks that take longer than others.
  const int64_t maxChunks = std::max<int64_t>(1, threads * 4);
  const int64_t chunkCount = std::min(maxChunks, (count + grain - 1) / grain);
  if (threads <= 1 || chunkCount <= 1) {
    body.call(body.object, begin, end);
    return;
  }
  auto loop = std::make_shared<Loop>();
  loop->begin = begin;
  loop->end = end;
  loop->chunk = (count + chunkCount - 1) / chunkCount;
  loop->chunkCount = (count + loop->chunk - 1) / loop->chunk;
  loop->body = body;

  // The caller is one of the threads, so at most threads - 1 helpers.
  const int64_t helpers = std::min(threads - 1, loop->chunkCount - 1);
  for (int64_t i = 0; i < helpers; ++i)
    executor.post([loop] { loop->work(); });
  loop->work();

  // Every chunk has been taken; wait for those still running elsewhere.
  for (int64_t done = loop->finished.load(std::memory_order_acquire); done < loop->chunkCount;
       done = loop->finished.load(std::memory_order_acquire))
    loop->finished.wait(done, std::memory_order_acquire);
  if (loop->error)
    std::rethrow_exception(loop->error);
}

} // namespace detail

ParallelExecutorScope::ParallelExecutorScope(Executor &executor) : previous_(scopedExecutor) {
  scopedExecutor = &executor;
}

ParallelExecutorScope::~ParallelExecutorScope() { scopedExecutor = previous_; }

} // namespace TarselRuntime
