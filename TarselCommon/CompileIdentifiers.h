#pragma once
// Identifies the compiled unit (operation or function) a log event belongs
// to, and the delegate it was compiled for.

#include "TarselCommon/JSONCoding.h"

#include <cstdint>
#include <functional>

namespace TarselCommon {

class CompileIdentifiers {
public:
  constexpr CompileIdentifiers(uint64_t id, uint64_t delegateId) : id_(id), delegateId_(delegateId) {}

  /// The compiled unit.
  constexpr uint64_t id() const noexcept { return id_; }
  /// The delegate (compiler plug-in) the unit belongs to.
  constexpr uint64_t delegateId() const noexcept { return delegateId_; }

  /// {"id": n, "delegateId": n}.
  static CompileIdentifiers fromJSON(const llvm::json::Value &value, const CodingPath &path = {});

  friend constexpr bool operator==(const CompileIdentifiers &, const CompileIdentifiers &) = default;

private:
  uint64_t id_;
  uint64_t delegateId_;
};

llvm::json::Value toJSON(const CompileIdentifiers &identifiers);

} // namespace TarselCommon

template <> struct std::hash<TarselCommon::CompileIdentifiers> {
  size_t operator()(const TarselCommon::CompileIdentifiers &identifiers) const noexcept;
};
