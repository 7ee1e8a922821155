#pragma once
// The runtime's n-dimensional array value: a counted reference to shared
// storage plus the layout that places the elements in it. Copies share the
// storage; the first mutation through a copy that does not own its box alone
// copies the bytes (copy on write). Elements are read and written through the
// views the array hands out, which point into the storage without holding it.

#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Arrays/BitPacking.h"
#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayLayout.h"
#include "TarselRuntime/Arrays/NDArrayPool.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Arrays/NDArrayUnownedView.h"
#include "TarselRuntime/Support/TarselError.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

namespace TarselRuntime {

/// Refuses storage that holds fewer bytes past its offset than the layout
/// reaches, and an offset before the start of the buffer.
void checkStorageHoldsLayout(const NDArraySharedStorage &storage, const NDArrayLayout &layout);

class NDArray {
public:
  using ScalarType = TarselNumerics::ScalarType;
  using Layout = NDArrayLayout;
  using InterleaveLayout = TarselRuntime::InterleaveLayout;
  using SharedStorage = NDArraySharedStorage;
  using _SharedStorageBox = NDArraySharedStorageBox;
  using SharedStorageBacking = NDArraySharedStorageBacking;
  using UnownedStorage = NDArrayUnownedStorage;
  using Pool = NDArrayPool;
  using UnownedView = NDArrayUnownedView;
  using RawView = NDArrayRawView;
  using MutableRawView = NDArrayMutableRawView;
  template <class T> using View = NDArrayView<T>;
  template <class T> using MutableView = NDArrayMutableView<T>;

  /// A new array for a resolved descriptor: its preferred strides (alignments
  /// honoured), interleave and ordering, over fresh zeroed storage of its
  /// minimum byte count (padding and unused bits included).
  explicit NDArray(const NDArrayDescriptor &descriptor);
  /// A new array over fresh zeroed storage of the layout's byte count. Empty strides
  /// mean the dense strides; otherwise one non-negative stride per dimension.
  /// Interleave factors all 1, identity ordering.
  NDArray(DimensionArray shape, ScalarType scalarType, DimensionArray strides = {});
  /// As above, with the interleave factors of `interleaveLayout` (all 1 when
  /// absent). Each extent must be a multiple of its factor; empty strides are
  /// then the dense strides of the interleaved placement.
  NDArray(DimensionArray shape, ScalarType scalarType, DimensionArray strides,
          std::optional<InterleaveLayout> interleaveLayout);
  /// An array over existing storage; the storage must hold the layout's byte
  /// count past its offset. The layout's lists are kept as they are.
  NDArray(const Layout &layout, SharedStorage storage);

  /// A new dense array of `shape` whose scalar type follows from T, filled in
  /// row-major order from `scalars`. Fewer scalars than elements leave the
  /// rest zero; more are refused.
  template <class T> static NDArray fromScalars(std::span<const T> scalars, DimensionArray shape);
  template <class T>
  static NDArray fromScalars(std::initializer_list<T> scalars, DimensionArray shape) {
    return fromScalars(std::span<const T>(scalars.begin(), scalars.size()), std::move(shape));
  }

  ScalarType scalarType() const { return scalarType_; }
  /// The stored lists, unchanged.
  const DimensionArray &shape() const { return shape_; }
  const DimensionArray &strides() const { return strides_; }
  const DimensionArray &interleave() const { return interleave_; }
  const DimensionArray &ordering() const { return ordering_; }
  int64_t rank() const { return static_cast<int64_t>(shape_.size()); }
  /// Product of the extents (1 for rank 0), overflow-checked.
  int64_t scalarCount() const;
  /// The one interleaved dimension and its factor; refused for several.
  std::optional<InterleaveLayout> interleaveLayout() const;
  /// The layout derived from the stored lists (empty lists take defaults).
  Layout layout() const;
  const SharedStorage &storage() const { return storage_; }

  /// The non-owning record of the array: buffer start, offset, lists and
  /// scalar type. Valid while the array (or another holder of its box) lives.
  UnownedView unownedView() const;
  RawView rawView() const { return RawView(unownedView()); }
  /// Makes the storage unique first, so writes reach this array only.
  MutableRawView mutableRawView() {
    makeStorageUnique();
    return MutableRawView(unownedView());
  }
  template <class T> View<T> view() const { return View<T>(unownedView()); }
  template <class T> MutableView<T> mutableView() {
    makeStorageUnique();
    return MutableView<T>(unownedView());
  }

  /// Copy on write: when the box is shared or read-only, copies the bytes
  /// from the offset to the buffer's end into a new box and moves the offset
  /// to 0.
  void makeStorageUnique();

private:
  /// Allocates fresh storage for a layout built by a constructor.
  static SharedStorage allocateFor(const Layout &layout);

  SharedStorage storage_;
  DimensionArray shape_;
  DimensionArray strides_;
  DimensionArray interleave_;
  DimensionArray ordering_;
  ScalarType scalarType_;
};

namespace detail {
/// The scalar type of arrays filled from T; complex numbers and 128-bit
/// integers have none.
template <class T> constexpr std::optional<ScalarType> arrayScalarTypeOf() {
  constexpr ScalarType s = ScalarElementType<T>::scalarType;
  if constexpr (TarselNumerics::isComplex(s) || s == ScalarType::int128 ||
                s == ScalarType::uint128)
    return std::nullopt;
  else
    return s;
}

[[noreturn]] void throwUnmappedElementType(std::string_view typeName);
[[noreturn]] void throwTooManyScalars();
} // namespace detail

template <class T>
NDArray NDArray::fromScalars(std::span<const T> scalars, DimensionArray shape) {
  static_assert(requires { ScalarElementType<T>::scalarType; },
                "arrays are filled only from element types of typed views");
  constexpr std::optional<ScalarType> scalarType = detail::arrayScalarTypeOf<T>();
  if constexpr (!scalarType) {
    detail::throwUnmappedElementType(elementTypeName(ScalarElementType<T>::id));
  } else {
    NDArray array(std::move(shape), *scalarType);
    const int64_t count = array.scalarCount();
    if (static_cast<uint64_t>(scalars.size()) > static_cast<uint64_t>(count))
      detail::throwTooManyScalars();
    MutableView<T> view = array.mutableView<T>();
    if constexpr (TarselNumerics::isSubByte(*scalarType)) {
      // Narrow elements are packed, least significant bits first.
      std::span<std::byte> bytes(reinterpret_cast<std::byte *>(view._start()),
                                 static_cast<std::size_t>(array.storage().availableByteCount()));
      for (std::size_t i = 0; i < scalars.size(); ++i)
        storePackedElement(scalars[i].bitPattern(), static_cast<int64_t>(i), *scalarType, bytes);
    } else if (!scalars.empty()) {
      // A new array is dense, so the elements lie one after another.
      std::memcpy(view._start(), scalars.data(), scalars.size_bytes());
    }
    return array;
  }
}

} // namespace TarselRuntime
