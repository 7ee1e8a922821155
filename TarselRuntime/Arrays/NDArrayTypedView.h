#pragma once
// Typed array views: NDArrayView<T> (read) and NDArrayMutableView<T> (read
// and write) over the same non-owning record as the raw views. T is checked
// against the view's scalar type when a typed view is made; typed access uses
// plain strides, so views over interleaved layouts are refused as well.
//
// The checks refuse with TarselError (invalidValue) for arrays used outside
// kernels; the forms that take a kernel's name (the constructors and raw
// views' `view<T>(kernelName)`) refuse with the same texts as a KernelError
// (invalidParameters) naming that kernel, so kernels need no pre-check.

#include "TarselNumerics/BFloat16.h"
#include "TarselNumerics/Complex.h"
#include "TarselNumerics/Float4.h"
#include "TarselNumerics/Float8.h"
#include "TarselNumerics/ScalarType.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Arrays/NDArrayUnownedView.h"
#include "TarselRuntime/Arrays/NDArrayViewBase.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

namespace TarselRuntime {

/// The C++ element types typed views are made of. `Int` is the platform's
/// other signed 64-bit integer type (the one int64_t is not).
enum class ElementTypeID : uint8_t {
  Bool, UInt8, Int8, Int16, UInt16, Int32, UInt32, Int64, Int, UInt64,
  Float16, BFloat16, Float, Double,
  Float8E5M2, Float8E4M3FN, Float8E8M0FN, Float4E2M1FN,
  ComplexFloat16, ComplexFloat, ComplexDouble,
  Int128, UInt128,
};

/// "Int8", "Float", "Float8<E5M2Spec>", "Complex<Double>", ...
std::string_view elementTypeName(ElementTypeID id);

/// The element type that stores one element of a scalar type in typed
/// views; none for int128 and uint128.
std::optional<ElementTypeID> elementType(ScalarType scalarType);

/// Whether an element type of the given size may view a scalar type: the
/// same element type, or two of the 32/64-bit signed integer types of equal
/// size, or Bool over `bool`. int128 and uint128 match nothing.
bool scalarTypeMatches(ScalarType scalarType, ElementTypeID id, std::size_t elementSize);

/// Refuses a mismatch with "Type <T> does not match scalar type <E>"
/// (TarselError, invalidValue).
void checkElementTypeMatches(ScalarType scalarType, ElementTypeID id, std::size_t elementSize);
/// The same check for a kernel: KernelError(kernelName, invalidParameters).
void checkElementTypeMatches(std::string_view kernelName, ScalarType scalarType, ElementTypeID id,
                             std::size_t elementSize);

/// Refuses a view with an interleave factor other than 1 ("Raw view must
/// have trivial interleave to be converted to typed view"; TarselError).
void checkTypedViewInterleave(const NDArrayUnownedView &view);
/// The same check for a kernel: KernelError(kernelName, invalidParameters).
void checkTypedViewInterleave(std::string_view kernelName, const NDArrayUnownedView &view);

/// Maps a C++ element type to its scalar type and element type. Types not
/// listed have no typed views.
template <class T> struct ScalarElementType;

namespace detail {
using PlatformInt = std::conditional_t<std::is_same_v<int64_t, long>, long long, long>;

template <ScalarType S, ElementTypeID I> struct ScalarElementTypeEntry {
  static constexpr ScalarType scalarType = S;
  static constexpr ElementTypeID id = I;
};
} // namespace detail

#define TARSEL_ELEMENT_TYPE(T, S, I)                                                              \
  template <>                                                                                     \
  struct ScalarElementType<T>                                                                     \
      : detail::ScalarElementTypeEntry<ScalarType::S, ElementTypeID::I> {};
TARSEL_ELEMENT_TYPE(bool, bool_, Bool)
TARSEL_ELEMENT_TYPE(uint8_t, uint8, UInt8)
TARSEL_ELEMENT_TYPE(int8_t, int8, Int8)
TARSEL_ELEMENT_TYPE(int16_t, int16, Int16)
TARSEL_ELEMENT_TYPE(uint16_t, uint16, UInt16)
TARSEL_ELEMENT_TYPE(int32_t, int32, Int32)
TARSEL_ELEMENT_TYPE(uint32_t, uint32, UInt32)
TARSEL_ELEMENT_TYPE(int64_t, int64, Int64)
TARSEL_ELEMENT_TYPE(detail::PlatformInt, int64, Int)
TARSEL_ELEMENT_TYPE(uint64_t, uint64, UInt64)
TARSEL_ELEMENT_TYPE(_Float16, float16, Float16)
TARSEL_ELEMENT_TYPE(TarselNumerics::BFloat16, bfloat16, BFloat16)
TARSEL_ELEMENT_TYPE(float, float32, Float)
TARSEL_ELEMENT_TYPE(double, float64, Double)
TARSEL_ELEMENT_TYPE(TarselNumerics::Float8<TarselNumerics::E5M2Spec>, float8e5m2, Float8E5M2)
TARSEL_ELEMENT_TYPE(TarselNumerics::Float8<TarselNumerics::E4M3FNSpec>, float8e4m3fn, Float8E4M3FN)
TARSEL_ELEMENT_TYPE(TarselNumerics::Float8<TarselNumerics::E8M0FNSpec>, float8e8m0fn, Float8E8M0FN)
TARSEL_ELEMENT_TYPE(TarselNumerics::Float4<TarselNumerics::E2M1FNSpec>, float4e2m1fn, Float4E2M1FN)
TARSEL_ELEMENT_TYPE(TarselNumerics::Complex<_Float16>, cfloat16, ComplexFloat16)
TARSEL_ELEMENT_TYPE(TarselNumerics::Complex<float>, cfloat32, ComplexFloat)
TARSEL_ELEMENT_TYPE(TarselNumerics::Complex<double>, cfloat64, ComplexDouble)
TARSEL_ELEMENT_TYPE(__int128, int128, Int128)
TARSEL_ELEMENT_TYPE(unsigned __int128, uint128, UInt128)
#undef TARSEL_ELEMENT_TYPE

/// The compatibility test of one element type against a scalar type.
template <class T> bool scalarTypeMatches(ScalarType scalarType) {
  return scalarTypeMatches(scalarType, ScalarElementType<T>::id, sizeof(T));
}

namespace detail {
/// The checks every typed view makes: element type first, then interleave.
template <class T> const NDArrayUnownedView &checkedTypedView(const NDArrayUnownedView &view) {
  checkElementTypeMatches(view.scalarType(), ScalarElementType<T>::id, sizeof(T));
  checkTypedViewInterleave(view);
  return view;
}
/// The same checks for a kernel, refused with a KernelError naming it.
template <class T>
const NDArrayUnownedView &checkedTypedView(std::string_view kernelName,
                                           const NDArrayUnownedView &view) {
  checkElementTypeMatches(kernelName, view.scalarType(), ScalarElementType<T>::id, sizeof(T));
  checkTypedViewInterleave(kernelName, view);
  return view;
}

/// A checked view over the elements of a typed span.
template <class T>
NDArrayUnownedView viewOverSpan(std::byte *data, std::size_t count, std::span<const int64_t> shape,
                                std::span<const int64_t> strides) {
  const int64_t byteCount = checkedMul(static_cast<int64_t>(count), sizeof(T));
  return NDArrayUnownedView(data, byteCount, 0, ScalarElementType<T>::scalarType, shape, strides,
                            {});
}

/// When the view is contiguous, its start and element count in units of T
/// (packed sub-byte elements round up to whole bytes); none otherwise or
/// when the start is not aligned for T.
template <class T>
std::optional<std::pair<std::byte *, std::size_t>> contiguousRange(const NDArrayUnownedView &view) {
  std::optional<std::span<std::byte>> bytes = view.contiguousElements();
  if (!bytes)
    return std::nullopt;
  if (reinterpret_cast<std::uintptr_t>(bytes->data()) % alignof(T) != 0)
    return std::nullopt;
  return std::pair(bytes->data(), bytes->size() / sizeof(T));
}
} // namespace detail

template <class T> class NDArrayView : public detail::NDArrayViewBase {
  static_assert(std::is_trivially_copyable_v<T>, "typed views hold plain-bits elements");

public:
  using Element = T;

  /// Refuses a view whose scalar type T does not match, or whose interleave
  /// is not trivial.
  explicit NDArrayView(NDArrayUnownedView view)
      : NDArrayViewBase(detail::checkedTypedView<T>(view)) {}
  /// The same view made for a kernel: refusals are KernelErrors naming it.
  NDArrayView(std::string_view kernelName, NDArrayUnownedView view)
      : NDArrayViewBase(detail::checkedTypedView<T>(kernelName, view)) {}
  /// A view over a span of T; empty strides mean dense row-major strides.
  NDArrayView(std::span<const T> span, std::span<const int64_t> shape,
              std::span<const int64_t> strides = {})
      : NDArrayView(detail::viewOverSpan<T>(
            const_cast<std::byte *>(reinterpret_cast<const std::byte *>(span.data())),
            span.size(), shape, strides)) {}

  const T *_start() const { return reinterpret_cast<const T *>(view_.startAddress()); }
  bool isContiguous() const { return view_.isContiguous(); }

  /// All elements as one span when the view is dense and aligned for T.
  std::optional<std::span<const T>> contiguousElements() const {
    auto range = detail::contiguousRange<T>(view_);
    if (!range)
      return std::nullopt;
    return std::span<const T>(reinterpret_cast<const T *>(range->first), range->second);
  }

  /// Calls `body(start, shape, strides)` and returns its result.
  template <class Body> decltype(auto) withUnsafePointer(Body &&body) const {
    return std::forward<Body>(body)(_start(), shape(), strides());
  }
};

template <class T> class NDArrayMutableView : public detail::NDArrayViewBase {
  static_assert(std::is_trivially_copyable_v<T>, "typed views hold plain-bits elements");

public:
  using Element = T;

  explicit NDArrayMutableView(NDArrayUnownedView view)
      : NDArrayViewBase(detail::checkedTypedView<T>(view)) {}
  /// The same view made for a kernel: refusals are KernelErrors naming it.
  NDArrayMutableView(std::string_view kernelName, NDArrayUnownedView view)
      : NDArrayViewBase(detail::checkedTypedView<T>(kernelName, view)) {}
  NDArrayMutableView(std::span<T> span, std::span<const int64_t> shape,
                     std::span<const int64_t> strides = {})
      : NDArrayMutableView(detail::viewOverSpan<T>(reinterpret_cast<std::byte *>(span.data()),
                                                   span.size(), shape, strides)) {}

  T *_start() const { return reinterpret_cast<T *>(view_.startAddress()); }
  bool isContiguous() const { return view_.isContiguous(); }

  /// All elements as one writable span when the view is dense and aligned
  /// for T.
  std::optional<std::span<T>> _contiguousElements() const {
    auto range = detail::contiguousRange<T>(view_);
    if (!range)
      return std::nullopt;
    return std::span<T>(reinterpret_cast<T *>(range->first), range->second);
  }

  /// The read-only view over the same elements.
  NDArrayView<T> readView() const { return NDArrayView<T>(view_); }
};

} // namespace TarselRuntime
