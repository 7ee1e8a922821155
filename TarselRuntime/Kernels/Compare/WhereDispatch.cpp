#include "TarselRuntime/Kernels/Compare/WhereDispatch.h"

#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Kernel/IndexedAccess.h"
#include "TarselRuntime/Kernels/Unary/UnaryLoops.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <array>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace TarselRuntime::Compare {

namespace {

using ElementCheck = void (*)(std::string_view, ScalarType);

struct WhereViews {
  const NDArrayRawView &condition;
  const NDArrayRawView &trueValues;
  const NDArrayRawView &falseValues;
  const NDArrayMutableRawView &output;
};

int64_t countOf(const detail::NDArrayViewBase &view) { return view._view().scalarCount(); }

/// The refusals every loop shares; returns the output's element count.
int64_t checkWhereOperands(const WhereViews &v, ElementCheck check, ScalarType valuesType) {
  const ScalarType conditionType = v.condition.scalarType();
  if (conditionType != ScalarType::bool_ && conditionType != ScalarType::uint8 &&
      !(TarselNumerics::isSubByte(conditionType) && TarselNumerics::isUnsignedInteger(conditionType)))
    checkElementTypeMatches(whereName, conditionType, ElementTypeID::UInt8, 1);
  if (check) {
    check(whereName, v.trueValues.scalarType());
    check(whereName, v.falseValues.scalarType());
    check(whereName, v.output.scalarType());
  }
  if (v.output.scalarType() != valuesType)
    throw KernelError::invalidParameters(std::string(whereName),
                                         "Output type " + std::string(TarselNumerics::name(v.output.scalarType())) +
                                             " does not match values type " +
                                             std::string(TarselNumerics::name(valuesType)));
  const int64_t count = countOf(v.output);
  const std::pair<const char *, int64_t> inputs[] = {
      {"condition", countOf(v.condition)}, {"true_values", countOf(v.trueValues)}, {"false_values", countOf(v.falseValues)}};
  for (const auto &[role, held] : inputs)
    if (held < count)
      throw KernelError::invalidParameters(std::string(whereName), "Expected " + std::string(role) +
                                                                       " to hold at least " + std::to_string(count) +
                                                                       " elements, but it holds " +
                                                                       std::to_string(held) + ".");
  return count;
}

/// Reads condition elements: one byte each, or packed for uint1 … uint7.
struct ConditionReader {
  explicit ConditionReader(const NDArrayRawView &view)
      : start(view._view().startAddress()),
        bits(TarselNumerics::isSubByte(view.scalarType()) ? TarselNumerics::bitCount(view.scalarType()) : 0) {}
  bool operator()(int64_t offset) const {
    if (bits)
      return detail::loadPackedElementUnchecked(start, offset, bits, false) != 0;
    return std::to_integer<uint8_t>(start[offset]) != 0;
  }
  const std::byte *start;
  int bits;
};

bool allDenseSameShape(const WhereViews &v) {
  const auto &shape = v.output.shape();
  for (const detail::NDArrayViewBase *view :
       {static_cast<const detail::NDArrayViewBase *>(&v.condition), static_cast<const detail::NDArrayViewBase *>(&v.trueValues),
        static_cast<const detail::NDArrayViewBase *>(&v.falseValues), static_cast<const detail::NDArrayViewBase *>(&v.output)})
    if (!view->_view().isContiguous() || !std::ranges::equal(view->shape(), shape))
      return false;
  return true;
}

/// The walk of both loops: `copy(conditionOffset, trueOffset, falseOffset,
/// outputOffset)` for the first `count` positions of each array's own
/// row-major order.
template <class Copy> void walkWhere(const WhereViews &v, int64_t count, Copy &&copy) {
  ElementOffsetSequence c = v.condition.offsetIterator(), t = v.trueValues.offsetIterator(),
                        f = v.falseValues.offsetIterator(), o = v.output.readView().offsetIterator();
  int64_t oc = 0, ot = 0, of = 0, oo = 0;
  for (int64_t i = 0; i < count && c.advance(oc) && t.advance(ot) && f.advance(of) && o.advance(oo); ++i)
    copy(oc, ot, of, oo);
}

/// The unsigned integer of `Width` bytes, or void for wider elements.
template <std::size_t Width>
using SelectWord = std::conditional_t<
    Width == 1, uint8_t,
    std::conditional_t<Width == 2, uint16_t,
                       std::conditional_t<Width == 4, uint32_t, std::conditional_t<Width == 8, uint64_t, void>>>>;

/// Elements [begin, end) of dense arrays, selected without a branch so that
/// random conditions cost no mispredictions and the loop vectorizes: the
/// condition byte becomes an all-ones or all-zeros mask over the word.
template <std::size_t Width>
void selectDense(const std::byte *condition, const std::byte *trueStart, const std::byte *falseStart, std::byte *out,
                 int64_t begin, int64_t end) {
  using Word = SelectWord<Width>;
  if constexpr (std::is_void_v<Word>) {
    for (int64_t i = begin; i < end; ++i) {
      const std::byte *from = std::to_integer<uint8_t>(condition[i]) ? trueStart : falseStart;
      std::memcpy(out + i * int64_t(Width), from + i * int64_t(Width), Width);
    }
  } else {
    for (int64_t i = begin; i < end; ++i) {
      Word a, b;
      std::memcpy(&a, trueStart + i * int64_t(Width), Width);
      std::memcpy(&b, falseStart + i * int64_t(Width), Width);
      const Word mask = Word(0) - Word(std::to_integer<uint8_t>(condition[i]) != 0);
      const Word selected = Word(b ^ ((a ^ b) & mask));
      std::memcpy(out + i * int64_t(Width), &selected, Width);
    }
  }
}

template <std::size_t Width> void whereLoop(const WhereViews &v, ElementCheck check, ScalarType valuesType) {
  const int64_t count = checkWhereOperands(v, check, valuesType);
  if (count == 0)
    return;
  const ConditionReader condition(v.condition);
  const std::byte *trueStart = v.trueValues._view().startAddress();
  const std::byte *falseStart = v.falseValues._view().startAddress();
  std::byte *out = v.output._start();
  auto copyOne = [&](int64_t oc, int64_t ot, int64_t of, int64_t oo) {
    const std::byte *from = condition(oc) ? trueStart + ot * int64_t(Width) : falseStart + of * int64_t(Width);
    std::memcpy(out + oo * int64_t(Width), from, Width);
  };
  if (!condition.bits && allDenseSameShape(v)) {
    parallelForBytes(count, 1 + 2 * int64_t(Width), [&](int64_t begin, int64_t end) {
      selectDense<Width>(condition.start, trueStart, falseStart, out, begin, end);
    });
    return;
  }
  walkWhere(v, count, copyOne);
}

void wherePackedLoop(const WhereViews &v, ElementCheck check, ScalarType valuesType) {
  const int64_t count = checkWhereOperands(v, check, valuesType);
  if (count == 0)
    return;
  const int bits = TarselNumerics::bitCount(valuesType);
  const ConditionReader condition(v.condition);
  const std::byte *trueStart = v.trueValues._view().startAddress();
  const std::byte *falseStart = v.falseValues._view().startAddress();
  std::byte *out = v.output._start();
  walkWhere(v, count, [&](int64_t oc, int64_t ot, int64_t of, int64_t oo) {
    const uint8_t value = condition(oc) ? detail::loadPackedElementUnchecked(trueStart, ot, bits, false)
                                        : detail::loadPackedElementUnchecked(falseStart, of, bits, false);
    detail::storePackedElementUnchecked(out, oo, bits, value);
  });
}

using WhereLoop = void (*)(const WhereViews &, ElementCheck, ScalarType);

struct WhereEntry {
  WhereLoop loop;
  ElementCheck check;
};

template <std::size_t I> constexpr WhereEntry entry() {
  constexpr auto s = static_cast<ScalarType>(I);
  if constexpr (s == ScalarType::bool_)
    return {&whereLoop<1>, &checkElementTypeMatchesScalarType<bool>};
  else if constexpr (s == ScalarType::float4e2m1fn)
    return {&wherePackedLoop, &checkElementTypeMatchesScalarType<Unary::UnaryElement<s>>};
  else if constexpr (TarselNumerics::isSubByte(s))
    return {&wherePackedLoop, nullptr};
  else
    return {&whereLoop<sizeof(Unary::UnaryElement<s>)>, &checkElementTypeMatchesScalarType<Unary::UnaryElement<s>>};
}

template <std::size_t... I> constexpr std::array<WhereEntry, sizeof...(I)> makeTable(std::index_sequence<I...>) {
  return {entry<I>()...};
}

constexpr std::array<WhereEntry, TarselNumerics::scalarTypeCount> loops =
    makeTable(std::make_index_sequence<TarselNumerics::scalarTypeCount>());

} // namespace

void dispatchWhere(const NDArrayRawView &condition, const NDArrayRawView &trueValues,
                   const NDArrayRawView &falseValues, const NDArrayMutableRawView &output, ScalarType scalarType) {
  const auto index = static_cast<std::size_t>(scalarType);
  if (index >= loops.size())
    throw KernelError::unsupportedType(std::string(whereName), scalarType);
  const WhereEntry &e = loops[index];
  e.loop(WhereViews{condition, trueValues, falseValues, output}, e.check, scalarType);
}

} // namespace TarselRuntime::Compare
