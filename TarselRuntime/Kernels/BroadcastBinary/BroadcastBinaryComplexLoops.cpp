// The complex loops of the broadcast-driver binary family (cfloat16, cfloat32, cfloat64).

#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoopTable.h"

namespace TarselRuntime::BroadcastBinary {

namespace {
constexpr BinaryLoopTable table = makeBinaryLoopTable<BinaryTypeGroup::complex>();
} // namespace

BinaryLoop complexBinaryLoop(BinaryOp op, ScalarType scalarType) { return lookUp(table, op, scalarType); }

} // namespace TarselRuntime::BroadcastBinary
