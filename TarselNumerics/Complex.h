// Complex numbers stored as a pair of floating-point parts: the element type
// of the complex scalar types (half, single and double precision parts).
#pragma once

#include <concepts>
#include <cstddef>
#include <type_traits>

namespace TarselNumerics {

/// A binary floating-point type usable as a complex part: the built-in
/// floating-point types, `_Float16`, and the project's narrow types.
template <class T>
concept BinaryFloatingPointPart =
    std::is_floating_point_v<T> || std::is_same_v<T, _Float16> || requires(const T value) {
      requires T::radix == 2;
      { T::exponentBitCount } -> std::convertible_to<int>;
      { T::significandBitCount } -> std::convertible_to<int>;
      { value.isNaN() } -> std::convertible_to<bool>;
    };

/// Generic code over complex element types: the part type, the number of
/// parts, and read-write access to each part.
template <class C>
concept ComplexBinaryFloatingPoint = requires(C value) {
  typename C::Part;
  requires BinaryFloatingPointPart<typename C::Part>;
  { C::partCount } -> std::convertible_to<std::size_t>;
  { value.realPart } -> std::same_as<typename C::Part&>;
  { value.imaginaryPart } -> std::same_as<typename C::Part&>;
};

/// The real part immediately followed by the imaginary part, each with the
/// size and alignment of the part type.
template <BinaryFloatingPointPart P>
struct Complex {
  using Part = P;
  static constexpr std::size_t partCount = 2;

  Part realPart{};
  Part imaginaryPart{};

  constexpr Complex() = default;
  constexpr Complex(Part real, Part imaginary) : realPart(real), imaginaryPart(imaginary) {}

  /// Part by part with the part type's own equality (a NaN part makes a value
  /// unequal to itself, +0 equals −0); the imaginary parts are compared only
  /// when the real parts are equal.
  friend constexpr bool operator==(const Complex& a, const Complex& b) {
    return a.realPart == b.realPart && a.imaginaryPart == b.imaginaryPart;
  }
};

static_assert(sizeof(Complex<_Float16>) == 4 && alignof(Complex<_Float16>) == alignof(_Float16));
static_assert(sizeof(Complex<float>) == 8 && alignof(Complex<float>) == alignof(float));
static_assert(sizeof(Complex<double>) == 16 && alignof(Complex<double>) == alignof(double));
static_assert(std::is_trivially_copyable_v<Complex<float>> && std::is_standard_layout_v<Complex<float>>);
static_assert(ComplexBinaryFloatingPoint<Complex<float>>);

} // namespace TarselNumerics
