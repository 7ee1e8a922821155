#include "TarselRuntime/Kernels/Layout/ContiguousSpans.h"

namespace TarselRuntime::Layout {

namespace {

template <class Unit> std::optional<std::span<const Unit>> contiguousUnits(const NDArrayUnownedView &view) {
  const std::optional<std::span<std::byte>> bytes = view.contiguousElements();
  if (!bytes)
    return std::nullopt;
  if (bytes->empty())
    return std::span<const Unit>();
  if (reinterpret_cast<std::uintptr_t>(bytes->data()) % sizeof(Unit) != 0)
    return std::nullopt;
  return std::span<const Unit>(reinterpret_cast<const Unit *>(bytes->data()), bytes->size() / sizeof(Unit));
}

} // namespace

std::optional<std::span<const uint32_t>> contiguousWordSpan(const NDArrayUnownedView &view) {
  return contiguousUnits<uint32_t>(view);
}

std::optional<std::span<const uint16_t>> contiguousHalfWordSpan(const NDArrayUnownedView &view) {
  return contiguousUnits<uint16_t>(view);
}

} // namespace TarselRuntime::Layout
