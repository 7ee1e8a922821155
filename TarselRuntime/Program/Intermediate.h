#pragma once
// The vocabulary of intermediate values: values that arise inside a run (the
// inputs and outputs of the program's operations and of the function itself)
// and that a caller may ask to see through an intermediate logger.
//
// - Kind: whether values are inputs or outputs of an operation.
// - Identifier: one value, by optional name and position.
// - Mask: which positions of which kind are to be logged.
// - LogMessage: a note that accompanies a logged set of values.
// - Views: the values of one kind handed to the logger in one callback. It
//   holds operands and is defined with them; here it is only declared, so
//   that the logger's callback can name it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace TarselRuntime::Intermediate {

enum class Kind : std::uint8_t { input, output, unknown };

/// Every kind, in declaration order.
inline constexpr std::array<Kind, 3> allKinds = {Kind::input, Kind::output, Kind::unknown};

/// "input", "output" or "unknown".
std::string_view rawValue(Kind kind) noexcept;
/// The kind whose raw value is exactly `text` (case-sensitive); nothing for
/// any other text.
std::optional<Kind> kindFromRawValue(std::string_view text) noexcept;

/// One value of an operation: its position among the operation's operands of
/// one kind, and its name when it has one. A named and an unnamed identifier
/// are different even at the same position.
struct Identifier {
  std::optional<std::string> name;
  std::uint32_t position = 0;

  Identifier(std::optional<std::string> name, std::uint32_t position)
      : name(std::move(name)), position(position) {}

  friend bool operator==(const Identifier &, const Identifier &) = default;

  /// Mixes a presence flag, then the name when present, then the position.
  std::size_t hashValue() const noexcept;
};

/// Which positions of each kind are to be logged. Each kind is in one of
/// three states:
/// - no entry: every position is enabled;
/// - an empty word list: no position is enabled;
/// - a word list: position p is enabled when bit p mod 32 (0 the least
///   significant) of word p / 32 exists and is set.
/// Word lists grow only as far as the highest set position needs, and
/// setPositions() refuses positions above maxSettablePosition, so that a
/// single request cannot make a mask hundreds of megabytes large.
class Mask {
public:
  /// The highest position setPositions() accepts: 2^20 - 1, far more
  /// operands than any operation or function has. A word list is then at
  /// most 32,768 words (128 KiB) per kind.
  static constexpr std::uint32_t maxSettablePosition = (std::uint32_t(1) << 20) - 1;

  /// An empty word list for every kind: nothing is enabled.
  Mask();

  /// Sets the bits of `positions` for `kind`, growing its word list as far as
  /// the highest of them needs. Does nothing when the kind has no entry
  /// (every position is enabled already). Refuses, before changing anything,
  /// a list that holds a position above maxSettablePosition.
  void setPositions(std::span<const std::uint32_t> positions, Kind kind);
  void setPositions(std::initializer_list<std::uint32_t> positions, Kind kind) {
    setPositions(std::span<const std::uint32_t>(positions.begin(), positions.size()), kind);
  }
  /// Removes the kind's entry: every position of the kind is enabled, and
  /// setPositions() has no effect on it until clearAll().
  void setAll(Kind kind);
  /// Gives the kind an empty word list: no position of the kind is enabled.
  void clearAll(Kind kind);

  /// True when the mask has no entry for the kind (or no entry at all);
  /// otherwise whether the position's bit is set.
  bool isPositionEnabled(std::uint32_t position, Kind kind) const noexcept;

  /// The kind's word list, or nothing when the kind has no entry.
  std::optional<std::span<const std::uint32_t>> words(Kind kind) const;
  /// Whether no kind has an entry.
  bool isEmpty() const noexcept;

  friend bool operator==(const Mask &, const Mask &) = default;

private:
  std::array<std::optional<std::vector<std::uint32_t>>, allKinds.size()> entries_;
};

/// A note that accompanies a logged set of values.
struct LogMessage {
  struct UnknownError {
    std::string message;
    friend bool operator==(const UnknownError &, const UnknownError &) = default;
  };
  struct Metadata {
    std::map<std::string, std::string> entries;
    friend bool operator==(const Metadata &, const Metadata &) = default;
  };

  std::variant<UnknownError, Metadata> value;

  static LogMessage unknownError(std::string message) { return {UnknownError{std::move(message)}}; }
  static LogMessage metadata(std::map<std::string, std::string> entries) {
    return {Metadata{std::move(entries)}};
  }

  friend bool operator==(const LogMessage &, const LogMessage &) = default;
};

class Views;

} // namespace TarselRuntime::Intermediate

/// Hashes the kind's raw value.
template <> struct std::hash<TarselRuntime::Intermediate::Kind> {
  std::size_t operator()(TarselRuntime::Intermediate::Kind kind) const noexcept {
    return std::hash<std::string_view>()(TarselRuntime::Intermediate::rawValue(kind));
  }
};

template <> struct std::hash<TarselRuntime::Intermediate::Identifier> {
  std::size_t operator()(const TarselRuntime::Intermediate::Identifier &identifier) const noexcept {
    return identifier.hashValue();
  }
};
