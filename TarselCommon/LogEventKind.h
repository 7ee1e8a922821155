#pragma once
// The kinds by which a profiler filters log events, and a set of them.

#include "TarselCommon/JSONCoding.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace TarselCommon {

enum class LogEventKind : uint8_t { runtime = 0, memory = 1, info = 2 };

/// Every kind, in declaration order.
inline constexpr std::array<LogEventKind, 3> allLogEventKinds = {
    LogEventKind::runtime, LogEventKind::memory, LogEventKind::info};

/// "runtime", "memory" or "info"; also the case name of the JSON form.
std::string_view description(LogEventKind kind);

/// {"<case>": {}}.
llvm::json::Value toJSON(LogEventKind kind);
LogEventKind logEventKindFromJSON(const llvm::json::Value &value, const CodingPath &path = {});

/// A set of kinds, held as a bit mask: membership tests are what every
/// producer does before building an event, so they cost one AND and never
/// allocate. Iteration follows allLogEventKinds.
class LogEventKindSet {
public:
  constexpr LogEventKindSet() = default;
  constexpr LogEventKindSet(std::initializer_list<LogEventKind> kinds) {
    for (LogEventKind kind : kinds)
      insert(kind);
  }
  static constexpr LogEventKindSet all() {
    return {LogEventKind::runtime, LogEventKind::memory, LogEventKind::info};
  }

  constexpr bool contains(LogEventKind kind) const noexcept { return (bits_ & bit(kind)) != 0; }
  constexpr void insert(LogEventKind kind) noexcept { bits_ |= bit(kind); }
  constexpr void erase(LogEventKind kind) noexcept { bits_ &= static_cast<uint8_t>(~bit(kind)); }
  constexpr bool empty() const noexcept { return bits_ == 0; }
  constexpr size_t size() const noexcept {
    size_t count = 0;
    for (LogEventKind kind : allLogEventKinds)
      count += contains(kind) ? 1 : 0;
    return count;
  }
  /// The members in the order of allLogEventKinds.
  std::vector<LogEventKind> elements() const {
    std::vector<LogEventKind> result;
    for (LogEventKind kind : allLogEventKinds)
      if (contains(kind))
        result.push_back(kind);
    return result;
  }

  friend constexpr bool operator==(LogEventKindSet, LogEventKindSet) = default;

private:
  static constexpr uint8_t bit(LogEventKind kind) noexcept {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(kind));
  }
  uint8_t bits_ = 0;
};

} // namespace TarselCommon
