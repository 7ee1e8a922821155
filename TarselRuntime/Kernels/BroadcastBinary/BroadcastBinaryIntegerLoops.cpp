// The integer loops of the broadcast-driver binary family, 8- and 16-bit
// types here, 32- and 64-bit types in BroadcastBinaryWideIntegerLoops.cpp.

#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoopTable.h"

namespace TarselRuntime::BroadcastBinary {

namespace {
constexpr BinaryLoopTable table = makeBinaryLoopTable<BinaryTypeGroup::integer, 1, 2>();
} // namespace

BinaryLoop integerBinaryLoop(BinaryOp op, ScalarType scalarType) {
  if (BinaryLoop loop = lookUp(table, op, scalarType))
    return loop;
  return wideIntegerBinaryLoop(op, scalarType);
}

} // namespace TarselRuntime::BroadcastBinary
