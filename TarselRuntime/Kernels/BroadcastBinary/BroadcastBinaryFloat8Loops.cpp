// The float8e4m3fn and float8e5m2 loops of the broadcast-driver binary family.

#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoopTable.h"

namespace TarselRuntime::BroadcastBinary {

namespace {
constexpr BinaryLoopTable table = makeBinaryLoopTable<BinaryTypeGroup::floating, 1, 1>();
} // namespace

BinaryLoop float8BinaryLoop(BinaryOp op, ScalarType scalarType) { return lookUp(table, op, scalarType); }

} // namespace TarselRuntime::BroadcastBinary
