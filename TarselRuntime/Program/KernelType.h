#pragma once
// What a kernel call is: KernelType names the six phases a call can serve
// (as the register interface reports them), Kernel::Kind the kind of a
// kernel symbol, by its symbol type.

#include "TarselRuntime/Program/SymbolName.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace TarselRuntime {

/// The phase of a kernel call. Serialized as its position.
enum class KernelType : uint32_t {
  valueInference,
  /// Value inference of a kernel that receives a compute stream first.
  encodingValueInference,
  typeInference,
  initialize,
  reshape,
  prepare,
};

inline constexpr uint32_t kernelTypeCount = 6;

constexpr uint32_t serializedId(KernelType type) noexcept { return static_cast<uint32_t>(type); }

/// The phase stored as `id`; none for 6 and above.
constexpr std::optional<KernelType> kernelTypeFromSerializedId(uint32_t id) noexcept {
  if (id >= kernelTypeCount)
    return std::nullopt;
  return static_cast<KernelType>(id);
}

/// The case name ("valueInference", ...).
std::string_view name(KernelType type) noexcept;

namespace Kernel {

/// The kind of a kernel symbol: its symbol type. Serialized as the symbol
/// type's letter (I, W, D, P, R, T, V, E, F).
struct Kind {
  SymbolType symbolType;

  constexpr explicit Kind(SymbolType type) noexcept : symbolType(type) {}

  static const Kind inferValue;
  static const Kind inferType;
  static const Kind initialize;
  static const Kind prepare;
  static const Kind encode;
  static const Kind reshape;

  /// The symbol type's letter.
  constexpr char serializedId() const noexcept { return rawValue(symbolType)[0]; }
  /// The kind whose letter is `letter`; none for any other character.
  static constexpr std::optional<Kind> fromSerializedId(char letter) noexcept {
    const auto type = symbolTypeFromRawValue(std::string_view(&letter, 1));
    if (!type)
      return std::nullopt;
    return Kind(*type);
  }

  friend constexpr bool operator==(Kind, Kind) noexcept = default;
};

inline constexpr Kind Kind::inferValue{SymbolType::inferValue};
inline constexpr Kind Kind::inferType{SymbolType::inferType};
inline constexpr Kind Kind::initialize{SymbolType::initialize};
inline constexpr Kind Kind::prepare{SymbolType::prepare};
inline constexpr Kind Kind::encode{SymbolType::encode};
inline constexpr Kind Kind::reshape{SymbolType::reshape};

} // namespace Kernel
} // namespace TarselRuntime

template <> struct std::hash<TarselRuntime::KernelType> {
  size_t operator()(TarselRuntime::KernelType type) const noexcept {
    return std::hash<uint32_t>()(TarselRuntime::serializedId(type));
  }
};

/// Hashes the kind's letter.
template <> struct std::hash<TarselRuntime::Kernel::Kind> {
  size_t operator()(TarselRuntime::Kernel::Kind kind) const noexcept {
    return std::hash<char>()(kind.serializedId());
  }
};
