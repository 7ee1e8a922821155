#pragma once
// The lookup table of one type group's loops, filled from the rows of
// BroadcastBinaryPairs.def of that group whose element size lies in a
// range. Each translation unit builds its own table, so it instantiates
// only its own loops.

#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryBody.h"
#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryLoops.h"

#include <array>
#include <cstddef>

namespace TarselRuntime::BroadcastBinary {

enum class BinaryTypeGroup { integer, floating, complex };

inline constexpr std::size_t binaryOpCount = 9;

/// Loops indexed by [op][scalar type]; null where the group has none.
using BinaryLoopTable = std::array<std::array<BinaryLoop, TarselNumerics::scalarTypeCount>, binaryOpCount>;

template <BinaryTypeGroup Group, std::size_t MinSize = 1, std::size_t MaxSize = 16>
constexpr BinaryLoopTable makeBinaryLoopTable() {
  BinaryLoopTable table{};
#define TARSEL_BINARY_PAIR(group, op, scalarType, Element, bodyOp, Body)                                          \
  table[static_cast<std::size_t>(BinaryOp::op)][static_cast<std::size_t>(ScalarType::scalarType)] =               \
      binaryLoopEntry<Group == BinaryTypeGroup::group && MinSize <= sizeof(Element) && sizeof(Element) <= MaxSize, \
                      BinaryOp::bodyOp, Element, Body>();
#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryPairs.def"
#undef TARSEL_BINARY_PAIR
  return table;
}

inline BinaryLoop lookUp(const BinaryLoopTable &table, BinaryOp op, ScalarType scalarType) {
  const auto o = static_cast<std::size_t>(op), s = static_cast<std::size_t>(scalarType);
  return o < table.size() && s < table[o].size() ? table[o][s] : nullptr;
}

} // namespace TarselRuntime::BroadcastBinary
