// The integer loops of the broadcast-driver binary family (int8 … uint64).

#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoopTable.h"

namespace TarselRuntime::BroadcastBinary {

namespace {
constexpr BinaryLoopTable table = makeBinaryLoopTable<BinaryTypeGroup::integer>();
} // namespace

BinaryLoop integerBinaryLoop(BinaryOp op, ScalarType scalarType) { return lookUp(table, op, scalarType); }

} // namespace TarselRuntime::BroadcastBinary
