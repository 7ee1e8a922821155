#pragma once
// The table of the 22 elementwise unary math ops (UnaryOps.def) as C++
// values: the op enumeration, each op's name and its rules for the real
// floating-point, integer and complex scalar types.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace TarselRuntime::Unary {

enum class UnaryOp : uint8_t {
#define TARSEL_UNARY_OP(op, ...) op,
#include "TarselRuntime/Kernels/Unary/UnaryOps.def"
};

inline constexpr std::size_t unaryOpCount = 0
#define TARSEL_UNARY_OP(...) +1
#include "TarselRuntime/Kernels/Unary/UnaryOps.def"
    ;
static_assert(unaryOpCount == 22);

/// What an op computes on the six real floating-point types.
enum class RealRule : uint8_t { function, round, silu, sigmoid, rsqrt, relu, abs };
/// What an op does with the integer types of 8 to 128 bits: refuse a
/// non-empty input, copy, or compute (relu and abs copy unsigned types).
enum class IntegerRule : uint8_t { reject, copy, sinh, sigmoid, relu, abs };
/// What an op computes on the complex types, or whether it refuses them.
enum class ComplexRule : uint8_t { refused, product, quotient, cos, exp, log, sigmoid, silu };

using SingleFunction = float (*)(float);
using DoubleFunction = double (*)(double);

struct UnaryOpRow {
  UnaryOp op;
  std::string_view name;
  RealRule real;
  SingleFunction singleFunction; ///< for RealRule::function
  DoubleFunction doubleFunction; ///< for RealRule::function
  IntegerRule integer;
  ComplexRule complex;
  std::array<DoubleFunction, 4> complexFunctions; ///< for product and quotient
};

inline constexpr std::array<UnaryOpRow, unaryOpCount> unaryOpRows{{
#define TARSEL_UNARY_OP(op, Name, opName, realRule, single, dbl, integerRule, complexRule, ...)                   \
  {UnaryOp::op, opName, RealRule::realRule, single, dbl, IntegerRule::integerRule, ComplexRule::complexRule,     \
   {__VA_ARGS__}},
#include "TarselRuntime/Kernels/Unary/UnaryOps.def"
}};

constexpr const UnaryOpRow &unaryOpRow(UnaryOp op) { return unaryOpRows[static_cast<std::size_t>(op)]; }

/// The op's name ("tarsel.abs", ...).
constexpr std::string_view unaryOpName(UnaryOp op) { return unaryOpRow(op).name; }

} // namespace TarselRuntime::Unary
