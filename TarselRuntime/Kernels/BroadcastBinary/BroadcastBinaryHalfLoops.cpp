// The float16 and bfloat16 loops of the broadcast-driver binary family.

#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoopTable.h"

namespace TarselRuntime::BroadcastBinary {

namespace {
constexpr BinaryLoopTable table = makeBinaryLoopTable<BinaryTypeGroup::floating, 2, 2>();
} // namespace

BinaryLoop halfBinaryLoop(BinaryOp op, ScalarType scalarType) { return lookUp(table, op, scalarType); }

} // namespace TarselRuntime::BroadcastBinary
