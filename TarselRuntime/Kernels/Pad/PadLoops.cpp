#include "TarselRuntime/Kernels/Pad/PadLoops.h"

#include "TarselRuntime/Arrays/ScalarValue.h"
#include "TarselRuntime/Support/ParallelFor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace TarselRuntime::Pad {

namespace {

using TarselNumerics::ScalarStorageType;

/// Copies one element of W bytes.
template <std::size_t W> inline void copyElement(std::byte *to, const std::byte *from) { std::memcpy(to, from, W); }

/// Fills `count` elements `stride` elements apart with the element at `value`.
template <std::size_t W> void fillRun(std::byte *to, int64_t count, int64_t stride, const std::byte *value) {
  for (int64_t k = 0; k < count; ++k)
    copyElement<W>(to + k * stride * int64_t(W), value);
}

/// The pad loop of elements W bytes wide; `constant` holds the constant's
/// bytes in constant mode.
template <std::size_t W> void padRows(const PadCall &call, const std::byte *constant) {
  const std::span<const int64_t> inShape = call.input.shape(), outShape = call.output.shape();
  const std::span<const int64_t> inStrides = call.input.strides(), outStrides = call.output.strides();
  const std::byte *in = call.input._view().startAddress();
  std::byte *out = call.output._start();
  const std::size_t rank = outShape.size();
  if (rank == 0) {
    copyElement<W>(out, in);
    return;
  }

  // The input index of every output index, per dimension (-1: the constant).
  std::vector<std::vector<int64_t>> maps(rank);
  for (std::size_t d = 0; d < rank; ++d)
    for (int64_t o = 0; o < outShape[d]; ++o)
      maps[d].push_back(mapPaddedIndex(call.mode, o, inShape[d], call.pads[2 * d]));

  const std::size_t last = rank - 1;
  const int64_t width = outShape[last], before = call.pads[2 * last], n = inShape[last];
  // Output positions [low, high) of a row copy the input row in order.
  const int64_t low = std::clamp<int64_t>(before, 0, width);
  const int64_t high = std::clamp<int64_t>(before + n, low, width);
  const int64_t sIn = inStrides[last], sOut = outStrides[last];
  int64_t rows = 1;
  for (std::size_t d = 0; d < last; ++d)
    rows *= outShape[d];

  parallelForBytes(rows, 2 * width * int64_t(W), [&](int64_t begin, int64_t end) {
    std::vector<int64_t> index(last);
    for (int64_t row = begin; row < end; ++row) {
      int64_t rest = row, inOffset = 0, outOffset = 0;
      bool inside = true;
      for (std::size_t d = last; d-- > 0;) {
        index[d] = rest % outShape[d];
        rest /= outShape[d];
        const int64_t j = maps[d][std::size_t(index[d])];
        inside = inside && j >= 0;
        inOffset += std::max<int64_t>(j, 0) * inStrides[d];
        outOffset += index[d] * outStrides[d];
      }
      std::byte *target = out + outOffset * int64_t(W);
      if (!inside) {
        fillRun<W>(target, width, sOut, constant);
        continue;
      }
      // An input without elements has no storage; its rows are all constant.
      const std::byte *source = in ? in + inOffset * int64_t(W) : nullptr;
      const std::vector<int64_t> &map = maps[last];
      const auto edge = [&](int64_t from, int64_t to) {
        for (int64_t o = from; o < to; ++o) {
          const int64_t j = map[std::size_t(o)];
          copyElement<W>(target + o * sOut * int64_t(W), j < 0 ? constant : source + j * sIn * int64_t(W));
        }
      };
      edge(0, low);
      if (sIn == 1 && sOut == 1) {
        if (high > low)
          std::memcpy(target + low * int64_t(W), source + (low - before) * int64_t(W), std::size_t(high - low) * W);
      } else {
        for (int64_t o = low; o < high; ++o)
          copyElement<W>(target + o * sOut * int64_t(W), source + (o - before) * sIn * int64_t(W));
      }
      edge(high, width);
    }
  });
}

constexpr bool isServed(ScalarType t) { return hasScalarValue(t) || TarselNumerics::isComplex(t); }

template <ScalarType S> void padTyped(const PadCall &call) {
  using T = ScalarStorageType<S>;
  std::array<std::byte, sizeof(T)> constant{};
  if constexpr (hasScalarValue(S)) {
    if (call.constant)
      constant = std::bit_cast<std::array<std::byte, sizeof(T)>>(scalarValue<S>(*call.constant));
  }
  padRows<sizeof(T)>(call, constant.data());
}

template <ScalarType S> constexpr PadLoop loopFor() {
  if constexpr (isServed(S))
    return padTyped<S>;
  else
    return nullptr;
}

constexpr std::array<PadLoop, TarselNumerics::scalarTypeCount> loops{
#define TARSEL_SCALAR_TYPE(c, name, bits, bytes, mlir, sid, tag, storage) loopFor<ScalarType::c>(),
#include "TarselNumerics/ScalarTypes.def"
};

} // namespace

std::string_view paddingModeName(PaddingMode mode) {
  switch (mode) {
  case PaddingMode::circular: return "circular";
  case PaddingMode::constant: return "constant";
  case PaddingMode::reflect: return "reflect";
  case PaddingMode::replicate: return "replicate";
  case PaddingMode::symmetric: return "symmetric";
  }
  return "unknown";
}

PadLoop padLoop(ScalarType type) noexcept { return loops[static_cast<std::size_t>(type)]; }

int64_t mapPaddedIndex(PaddingMode mode, int64_t o, int64_t n, int64_t before) {
  const int64_t j = o - before;
  if (j >= 0 && j < n)
    return j;
  switch (mode) {
  case PaddingMode::constant: return -1;
  case PaddingMode::circular: return (j % n + n) % n;
  case PaddingMode::reflect: return j < 0 ? -j : 2 * n - 2 - j;
  case PaddingMode::replicate: return j < 0 ? 0 : n - 1;
  case PaddingMode::symmetric: return j < 0 ? -j - 1 : 2 * n - 1 - j;
  }
  return -1;
}

} // namespace TarselRuntime::Pad
