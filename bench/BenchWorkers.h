#pragma once
// Benchmarks with a worker-count argument (state.range(0)): 1 runs the
// kernels' parallel loops on one thread (a pool of one worker lends no
// helpers), 0 on the process-wide pool.

#include "TarselRuntime/Support/ParallelFor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace TarselBench {

class Workers {
public:
  explicit Workers(const benchmark::State &state) {
    if (state.range(0) > 0) {
      pool_ = std::make_unique<TarselRuntime::Executor>(static_cast<std::size_t>(state.range(0)));
      scope_.emplace(*pool_);
    }
  }

private:
  std::unique_ptr<TarselRuntime::Executor> pool_;
  std::optional<TarselRuntime::ParallelExecutorScope> scope_;
};

} // namespace TarselBench
