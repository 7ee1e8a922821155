// The float32 and float64 loops of the broadcast-driver binary family; the
// 16-bit types are in BroadcastBinaryHalfLoops.cpp, the float8 formats in
// BroadcastBinaryFloat8Loops.cpp.

#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoopTable.h"

namespace TarselRuntime::BroadcastBinary {

namespace {
constexpr BinaryLoopTable table = makeBinaryLoopTable<BinaryTypeGroup::floating, 4, 8>();
} // namespace

BinaryLoop floatingBinaryLoop(BinaryOp op, ScalarType scalarType) {
  if (BinaryLoop loop = lookUp(table, op, scalarType))
    return loop;
  if (BinaryLoop loop = halfBinaryLoop(op, scalarType))
    return loop;
  return float8BinaryLoop(op, scalarType);
}

} // namespace TarselRuntime::BroadcastBinary
