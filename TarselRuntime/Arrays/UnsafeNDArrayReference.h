#pragma once
// The form in which operand lists hand arrays to kernels: either a shared
// array, which holds a reference to its storage box, or a bare view, which
// holds nothing and relies on its provider to keep the memory alive.

#include "TarselRuntime/Arrays/NDArrayLayout.h"
#include "TarselRuntime/Arrays/NDArrayUnownedView.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace TarselRuntime {

struct UnsafeNDArrayReference {
  using Backing = std::variant<SharedNDArray, NDArrayUnownedView>;

  Backing backing;

  /// The layout of the referenced array: a shared array's own layout, or for
  /// a view its shape, strides and interleave with the identity ordering
  /// (empty strides dense, empty interleave all 1, counts and divisibility
  /// checked).
  NDArrayLayout layout() const {
    return std::visit(
        [](const auto &value) -> NDArrayLayout {
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, SharedNDArray>)
            return value.layout();
          else
            return NDArrayLayout(value.scalarType(), value.shape(), value.strides(),
                                 value.interleave());
        },
        backing);
  }

  /// The non-owning view of the referenced array.
  NDArrayUnownedView unownedView() const {
    return std::visit(
        [](const auto &value) -> NDArrayUnownedView {
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, SharedNDArray>)
            return value.unownedView();
          else
            return value;
        },
        backing);
  }
};

} // namespace TarselRuntime
