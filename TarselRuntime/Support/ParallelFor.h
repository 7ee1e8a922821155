#pragma once
// The kernel library's one parallel loop. parallelFor splits an index range
// into chunks and runs them on the process-wide executor's workers, with the
// calling thread taking chunks too. The caller waits only for chunks that a
// worker has already started, never for a worker to become free, so a loop
// started from a worker, or while every worker is held by suspending calls,
// always completes: at worst the caller runs every chunk itself. At most as
// many threads as the executor has workers run one loop.
//
// Chunks are independent: the body must give the same result whichever
// thread runs a chunk and in whatever order, so kernels split elementwise
// work by element and accumulations only over independent outputs. Results
// then never depend on the number of threads.
//
// Work smaller than `parallelInlineBytes` (bytes read plus written) runs
// inline on the caller, so small tensors pay nothing.

#include "TarselRuntime/Support/Executor.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace TarselRuntime {

/// Below this many bytes touched by the whole loop, it runs inline.
inline constexpr int64_t parallelInlineBytes = int64_t{256} << 10;
/// Each chunk touches at least this many bytes (so a chunk's work outweighs
/// the cost of handing it to another thread).
inline constexpr int64_t parallelChunkBytes = int64_t{64} << 10;

namespace detail {
/// A borrowed callable `void(int64_t begin, int64_t end)`.
struct ChunkBody {
  void *object;
  void (*call)(void *object, int64_t begin, int64_t end);
};
void runParallel(int64_t begin, int64_t end, int64_t grain, ChunkBody body);
} // namespace detail

/// Runs `body(chunkBegin, chunkEnd)` over disjoint chunks covering
/// [begin, end), each of at least `grain` indices (the last may be
/// shorter), possibly on several threads at once. Returns when every chunk
/// has run. When a chunk throws, chunks not yet started are skipped and the
/// first error is rethrown here.
template <class Body> void parallelFor(int64_t begin, int64_t end, int64_t grain, Body &&body) {
  if (end <= begin)
    return;
  if (grain < 1)
    grain = 1;
  if (end - begin <= grain) {
    body(begin, end);
    return;
  }
  using Callable = std::remove_reference_t<Body>;
  detail::runParallel(begin, end, grain,
                      detail::ChunkBody{const_cast<void *>(static_cast<const void *>(&body)),
                                        [](void *object, int64_t b, int64_t e) { (*static_cast<Callable *>(object))(b, e); }});
}

/// parallelFor over [0, count) for work that touches `bytesPerIndex` bytes
/// per index: inline below parallelInlineBytes in total, else chunks of at
/// least parallelChunkBytes.
template <class Body> void parallelForBytes(int64_t count, int64_t bytesPerIndex, Body &&body) {
  if (count <= 0)
    return;
  if (bytesPerIndex < 1)
    bytesPerIndex = 1;
  if (count <= parallelInlineBytes / bytesPerIndex) {
    body(int64_t{0}, count);
    return;
  }
  const int64_t grain = (parallelChunkBytes + bytesPerIndex - 1) / bytesPerIndex;
  parallelFor(0, count, grain, std::forward<Body>(body));
}

/// While it lives, parallel loops started on this thread use `executor`
/// instead of the process-wide one (tests compare 1 and many workers).
class ParallelExecutorScope {
public:
  explicit ParallelExecutorScope(Executor &executor);
  ~ParallelExecutorScope();
  ParallelExecutorScope(const ParallelExecutorScope &) = delete;
  ParallelExecutorScope &operator=(const ParallelExecutorScope &) = delete;

private:
  Executor *previous_;
};

} // namespace TarselRuntime
