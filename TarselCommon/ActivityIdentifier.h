#pragma once
// Identifies one instance of an activity (a function execution, a setup
// phase, a compute stream and the like) that log events belong to.

#include "TarselCommon/JSONCoding.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace TarselCommon {

class ActivityIdentifier {
public:
  constexpr ActivityIdentifier(uint32_t code, uint64_t instanceId) : code_(code), instanceId_(instanceId) {}

  /// What events that belong to no activity instance carry: every bit set in
  /// both fields.
  static constexpr ActivityIdentifier noActivity() {
    return {std::numeric_limits<uint32_t>::max(), std::numeric_limits<uint64_t>::max()};
  }

  /// The activity's kind, a small code chosen by the producer.
  constexpr uint32_t code() const noexcept { return code_; }
  /// Which instance of that activity.
  constexpr uint64_t instanceId() const noexcept { return instanceId_; }

  /// "<code>_<instanceId>" in decimal.
  std::string description() const;

  /// {"code": n, "instanceId": n}.
  static ActivityIdentifier fromJSON(const llvm::json::Value &value, const CodingPath &path = {});

  friend constexpr bool operator==(const ActivityIdentifier &, const ActivityIdentifier &) = default;

private:
  uint32_t code_;
  uint64_t instanceId_;
};

llvm::json::Value toJSON(const ActivityIdentifier &identifier);

} // namespace TarselCommon

template <> struct std::hash<TarselCommon::ActivityIdentifier> {
  size_t operator()(const TarselCommon::ActivityIdentifier &identifier) const noexcept;
};
