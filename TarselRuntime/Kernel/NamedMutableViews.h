#pragma once
// The two named collections that pass values across the boundary of an
// inference call, keyed by the input, output or state names of the
// function's descriptor:
//
// - InferenceFunctionMutableViews: the buffers a caller hands in to be
//   written (caller-provided outputs and states). Arrays become `ndArray`
//   operands over a copy of the caller's view, which does not keep the
//   caller's storage alive: the caller's arrays must outlive the call.
//   Images stay the caller's image value.
// - InferenceFunctionOutputs: the values a finished call hands back; an
//   entry may be present without a value.

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Arrays/NDArrayUnownedView.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/PixelBuffer.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TarselRuntime {

/// The in-out view of the values a caller can hand in to be written: array
/// views (raw, typed or unowned), arrays (made unique first, so writes
/// reach that array alone) and images.
inline InferenceValue::MutableView inferenceMutableView(NDArrayMutableRawView &view) {
  return view;
}
inline InferenceValue::MutableView inferenceMutableView(NDArrayUnownedView &view) {
  return NDArrayMutableRawView(view);
}
template <class T> InferenceValue::MutableView inferenceMutableView(NDArrayMutableView<T> &view) {
  return NDArrayMutableRawView(view._view());
}
inline InferenceValue::MutableView inferenceMutableView(NDArray &array) {
  return array.mutableRawView();
}
inline InferenceValue::MutableView inferenceMutableView(MutablePixelBuffer &image) {
  return image.buffer;
}

/// What can hand out an in-out view of itself.
template <class V>
concept InferenceValueMutableViewRepresentable = requires(V &value) {
  { inferenceMutableView(value) } -> std::same_as<InferenceValue::MutableView>;
};

namespace detail {
/// Hashes std::string keys so that maps can be searched by std::string_view.
struct TransparentStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept {
    return std::hash<std::string_view>{}(name);
  }
};
} // namespace detail

/// A map from value names, searchable by std::string_view.
template <class Value>
using InferenceNameMap =
    std::unordered_map<std::string, Value, detail::TransparentStringHash, std::equal_to<>>;

struct InferenceFunctionMutableViews {
  InferenceNameMap<Operand> operands;

  /// Stores the value's mutable view under `name`, replacing an entry of
  /// that name: an array view as an `ndArray` entry, an image as an `image`
  /// entry.
  template <InferenceValueMutableViewRepresentable V> void insert(V &value, std::string name) {
    insertView(inferenceMutableView(value), std::move(name));
  }
  /// An `ndArray` entry over the view.
  void insert(const NDArrayMutableRawView &view, std::string name) {
    insertView(view, std::move(name));
  }
  /// An `ndArray` entry over the typed view's raw view; the element type is
  /// not recorded.
  template <class T> void insert(const NDArrayMutableView<T> &view, std::string name) {
    insertView(NDArrayMutableRawView(view._view()), std::move(name));
  }

private:
  void insertView(InferenceValue::MutableView view, std::string name);
};

struct InferenceFunctionOutputs {
  InferenceNameMap<std::optional<InferenceValue>> outputs;

  /// Entries, including those without a value.
  std::size_t count() const { return outputs.size(); }
  /// The entry names, in the map's (unspecified) order.
  std::vector<std::string> names() const;
  /// Removes the entry and returns its value. Nothing when there is no such
  /// entry. An entry without a value is removed, logged as an error
  /// ("Output was found but was nil?") and gives nothing.
  std::optional<InferenceValue> remove(std::string_view name);
};

} // namespace TarselRuntime
