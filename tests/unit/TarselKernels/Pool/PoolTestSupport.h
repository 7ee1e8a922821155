#pragma once
// Calling the four pooling ops from tests: their operands built from plain
// lists, the value phase into a dense output, the type phase's result.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include <deque>
#include <string>
#include <vector>

namespace PoolTests {

using namespace KernelTests;
using TarselRuntime::Register;
using TarselRuntime::SharedNDArray;

inline const OpProgram &poolOps() {
  static const OpProgram p =
      programWithOps({"tarsel.max_pool_2d", "tarsel.max_pool_3d", "tarsel.sum_pool_2d", "tarsel.sum_pool_3d"});
  return p;
}

inline bool isMax(std::string_view op) { return op.find("max") != std::string_view::npos; }

/// The blocks behind a call's operands.
struct PoolOperands {
  std::deque<std::vector<std::byte>> blocks;

  SharedNDArray array(ScalarType type, std::vector<std::byte> bytes, std::vector<int64_t> shape,
                      std::vector<int64_t> strides = {}) {
    blocks.push_back(std::move(bytes));
    return arrayOver(blocks.back(), type, std::move(shape), std::move(strides));
  }
  Register parameter(const std::vector<uint32_t> &values) {
    std::vector<std::byte> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return arrayRegister(array(ScalarType::uint32, std::move(bytes), {int64_t(values.size())}));
  }
  Register ceilMode(bool on) { return arrayRegister(array(ScalarType::bool_, {std::byte(on ? 1 : 0)}, {})); }

  /// The inputs of `op` after `input`: the three parameter lists and, for
  /// the max ops, ceil_mode.
  std::vector<Register> inputs(std::string_view op, Register input, const std::vector<uint32_t> &kernel,
                               const std::vector<uint32_t> &stride, const std::vector<uint32_t> &dilation,
                               bool ceil = false) {
    std::vector<Register> registers{std::move(input), parameter(kernel), parameter(stride), parameter(dilation)};
    if (isMax(op))
      registers.push_back(ceilMode(ceil));
    return registers;
  }
};

/// Runs the value phase of `op` into a dense output of `outShape` that
/// starts filled with 0xEE bytes.
inline std::vector<std::byte> runPool(std::string_view op, const SharedNDArray &input,
                                      const std::vector<int64_t> &outShape, const std::vector<uint32_t> &kernel,
                                      const std::vector<uint32_t> &stride, const std::vector<uint32_t> &dilation) {
  PoolOperands operands;
  const ScalarType type = input.rawView().scalarType();
  std::vector<std::byte> out(denseBytes(type, elementCount(outShape)), std::byte{0xEE});
  std::vector<Register> bank = operands.inputs(op, arrayRegister(input), kernel, stride, dilation);
  const std::size_t inputCount = bank.size();
  bank.push_back(arrayRegister(arrayOver(out, type, outShape)));
  callKernel(poolOps().program, poolOps().valueSymbol(op), bank, inputCount);
  return out;
}

} // namespace PoolTests
