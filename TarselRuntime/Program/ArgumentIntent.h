#pragma once
// How a kernel treats one of its arguments. Kernel descriptors report it for
// each output; program files store it as one byte per output, the case's
// position below. The engine and the compiler use the same six intents in
// the same order, so the stored numbers agree across the system.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace TarselRuntime {

enum class ArgumentIntent : uint8_t {
  /// The caller supplies the output's storage; the kernel writes into it.
  out,
  /// The caller supplies a value that the kernel reads and updates.
  inout,
  /// The kernel allocates the output itself.
  return_,
  in,
  param,
  metadata,
};

inline constexpr uint32_t argumentIntentCount = 6;

/// The stored number of an intent: its position, 0 ... 5.
constexpr uint32_t serializedId(ArgumentIntent intent) noexcept {
  return static_cast<uint32_t>(intent);
}

/// The intent stored as `id`; none for 6 and above.
constexpr std::optional<ArgumentIntent> argumentIntentFromSerializedId(uint32_t id) noexcept {
  if (id >= argumentIntentCount)
    return std::nullopt;
  return static_cast<ArgumentIntent>(id);
}

/// "out", "inout", "return", "in", "param" or "metadata".
std::string_view name(ArgumentIntent intent) noexcept;

} // namespace TarselRuntime

template <> struct std::hash<TarselRuntime::ArgumentIntent> {
  size_t operator()(TarselRuntime::ArgumentIntent intent) const noexcept {
    return std::hash<uint32_t>()(TarselRuntime::serializedId(intent));
  }
};
