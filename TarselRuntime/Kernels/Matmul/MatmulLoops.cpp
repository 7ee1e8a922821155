// The loop table of the batched matrix product and the driver of the tiled
// loops: y is packed once for each run of batches that read the same y
// matrix (a broadcast y is packed once for the whole call), then groups of
// output rows run on the shared parallel loop, each packing its own x rows.
#include "TarselRuntime/Kernels/Matmul/MatmulProblem.h"
#include "TarselRuntime/Kernels/Matmul/MatmulScalarLoops.h"
#include "TarselRuntime/Kernels/Matmul/MatmulTiled.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TarselRuntime::Matmul {

namespace {

using TarselNumerics::ScalarType;

/// Output rows one thread packs and computes at a time: enough tiles to
/// reuse each packed y panel several times while it is in the cache.
constexpr int64_t groupTiles = 8;

template <ScalarType S, LoopChoice C> void tiledEntry(const MatmulProblem &problem) {
  static const TiledLoop loop = C == LoopChoice::best && processorRunsAvx512TiledLoops() ? avx512TiledLoop(S)
                                : S == ScalarType::float32 || S == ScalarType::float64 ? wideTiledLoop(S)
                                                                                       : narrowTiledLoop(S);
  runTiledLoop(loop, problem);
}

template <LoopChoice C> MatmulLoop tiledLoop(ScalarType type) {
  switch (type) {
  case ScalarType::float32: return tiledEntry<ScalarType::float32, C>;
  case ScalarType::float64: return tiledEntry<ScalarType::float64, C>;
  case ScalarType::float16: return tiledEntry<ScalarType::float16, C>;
  case ScalarType::bfloat16: return tiledEntry<ScalarType::bfloat16, C>;
  default: return nullptr;
  }
}

} // namespace

bool processorRunsTiledLoops() {
#if defined(__x86_64__)
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("f16c");
  return supported;
#else
  return false;
#endif
}

bool processorRunsAvx512TiledLoops() {
#if defined(__x86_64__)
  static const bool supported = processorRunsTiledLoops() && __builtin_cpu_supports("avx512f");
  return supported;
#else
  return false;
#endif
}

void runTiledLoop(const TiledLoop &loop, const MatmulProblem &problem) {
  const int64_t batches = problem.batchCount();
  if (batches == 0 || problem.m == 0 || problem.n == 0)
    return;
  const int64_t panels = (problem.n + loop.tileColumns - 1) / loop.tileColumns;
  const int64_t groupRows = loop.tileRows * groupTiles;
  std::vector<std::byte> packedY(static_cast<std::size_t>(
      checkedMul(checkedMul(checkedMul(panels, loop.tileColumns), problem.k), loop.laneBytes)));
  const std::size_t scratchBytes =
      static_cast<std::size_t>(checkedMul(loop.scratchLanes(groupRows, problem), loop.laneBytes));
  const int64_t groups = (problem.m + groupRows - 1) / groupRows;
  // Work of one group: the packed y it walks once per tile of rows.
  const int64_t bytesPerGroup = std::max<int64_t>(1, int64_t(packedY.size()) * groupTiles);
  int64_t packedOffset = 0;
  for (int64_t p = 0; p < batches; ++p) {
    const BatchOffsets offsets = batchOffsets(problem, p);
    if (p == 0 || offsets.y != packedOffset) {
      loop.packY(problem, offsets.y, packedY.data());
      packedOffset = offsets.y;
    }
    parallelForBytes(groups, bytesPerGroup, [&](int64_t first, int64_t last) {
      std::vector<std::byte> scratch(scratchBytes);
      loop.rows(problem, offsets, packedY.data(), scratch.data(), first * groupRows,
                std::min(problem.m, last * groupRows), groupRows);
    });
  }
}

MatmulLoop matmulLoop(ScalarType type, LoopChoice choice) {
  if (choice != LoopChoice::scalar && processorRunsTiledLoops())
    if (const MatmulLoop loop = choice == LoopChoice::best ? tiledLoop<LoopChoice::best>(type)
                                                           : tiledLoop<LoopChoice::avx2>(type))
      return loop;
  if (const MatmulLoop loop = scalarIntegerLoop(type))
    return loop;
  if (const MatmulLoop loop = scalarFloatLoop(type))
    return loop;
  return scalarComplexLoop(type);
}

} // namespace TarselRuntime::Matmul
