#pragma once
// The vectorised loops of the batched matrix product (float32, float64,
// float16, bfloat16) on x86-64 processors with AVX2 and F16C, and in 512-bit
// vectors where the processor also has AVX-512F: y is packed once per
// distinct y matrix, and groups of output rows are computed in register
// tiles (MatmulTiles.h), the groups split across threads. The tiled code is
// compiled for the wider instruction sets only inside its own translation
// units and is reached only after the processor was asked, so the library
// still runs on any x86-64 processor.

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Kernels/Matmul/MatmulProblem.h"

#include <cstdint>

namespace TarselRuntime::Matmul {

/// The pieces of one element type's tiled loop; every pointer is null when
/// the type has none.
struct TiledLoop {
  /// Bytes of one lane (a packed value) and the tile's rows and columns.
  int64_t laneBytes = 0, tileRows = 0, tileColumns = 0;
  /// Packs the y matrix at an element offset into panels of tileColumns
  /// columns: ceil(N / tileColumns) × tileColumns × K lanes.
  void (*packY)(const MatmulProblem &problem, int64_t yOffset, void *packed) = nullptr;
  /// Computes output rows [first, last) of one batch, packing x rows
  /// `groupRows` at a time into `scratch`, which also holds the group's
  /// partial sums (scratchLanes(groupRows, problem) lanes).
  void (*rows)(const MatmulProblem &problem, const BatchOffsets &offsets, const void *packedY, void *scratch,
               int64_t first, int64_t last, int64_t groupRows) = nullptr;
  int64_t (*scratchLanes)(int64_t groupRows, const MatmulProblem &problem) = nullptr;
};

/// Whether this processor runs the tiled loops (x86-64 with AVX2 and F16C;
/// asked once).
bool processorRunsTiledLoops();

/// Whether this processor also runs the 512-bit tiled loops (AVX-512F;
/// asked once).
bool processorRunsAvx512TiledLoops();

/// The AVX2 tiled loop of float32 and float64, and of float16 and
/// bfloat16; the AVX-512 tiled loop of all four.
TiledLoop wideTiledLoop(TarselNumerics::ScalarType type);
TiledLoop narrowTiledLoop(TarselNumerics::ScalarType type);
TiledLoop avx512TiledLoop(TarselNumerics::ScalarType type);

/// Runs a problem with a tiled loop.
void runTiledLoop(const TiledLoop &loop, const MatmulProblem &problem);

} // namespace TarselRuntime::Matmul
