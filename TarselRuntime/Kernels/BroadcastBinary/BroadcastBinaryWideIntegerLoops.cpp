// The 32- and 64-bit integer loops of the broadcast-driver binary family.

#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoopTable.h"

namespace TarselRuntime::BroadcastBinary {

namespace {
constexpr BinaryLoopTable table = makeBinaryLoopTable<BinaryTypeGroup::integer, 4, 8>();
} // namespace

BinaryLoop wideIntegerBinaryLoop(BinaryOp op, ScalarType scalarType) { return lookUp(table, op, scalarType); }

} // namespace TarselRuntime::BroadcastBinary
