#pragma once
// The engine's identification of a compiled unit in its log events: the
// operation identifier in the program and the debug-information records
// that belong to it.

#include "TarselCommon/JSONCoding.h"

#include <cstdint>
#include <functional>
#include <unordered_set>

namespace QUIB {

class CompileIdentifiers {
public:
  CompileIdentifiers(uint64_t zulkId, std::unordered_set<uint64_t> debugInfoIds)
      : zulkId_(zulkId), debugInfoIds_(std::move(debugInfoIds)) {}

  uint64_t zulkId() const noexcept { return zulkId_; }
  const std::unordered_set<uint64_t> &debugInfoIds() const noexcept { return debugInfoIds_; }

  /// {"zulkId": n, "debugInfoIds": [n, ...]}; repeated ids collapse.
  static CompileIdentifiers fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});

  friend bool operator==(const CompileIdentifiers &, const CompileIdentifiers &) = default;

private:
  uint64_t zulkId_;
  std::unordered_set<uint64_t> debugInfoIds_;
};

llvm::json::Value toJSON(const CompileIdentifiers &identifiers);

} // namespace QUIB

/// Independent of the order in which the set's elements were inserted.
template <> struct std::hash<QUIB::CompileIdentifiers> {
  size_t operator()(const QUIB::CompileIdentifiers &identifiers) const noexcept;
};
