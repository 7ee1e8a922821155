#include "QUIB/CompileIdentifiers.h"

#include <llvm/ADT/Hashing.h>

namespace QUIB {

CompileIdentifiers CompileIdentifiers::fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path) {
  using namespace TarselCommon;
  const llvm::json::Object &object = readObject(value, path);
  uint64_t zulkId = readUInt64(readMember(object, "zulkId", path), path.appending("zulkId"));
  const CodingPath idsPath = path.appending("debugInfoIds");
  const llvm::json::Array &array = readArray(readMember(object, "debugInfoIds", path), idsPath);
  std::unordered_set<uint64_t> ids;
  for (size_t index = 0; index < array.size(); ++index)
    ids.insert(readUInt64(array[index], idsPath.appending(index)));
  return CompileIdentifiers(zulkId, std::move(ids));
}

llvm::json::Value toJSON(const CompileIdentifiers &identifiers) {
  llvm::json::Array ids;
  for (uint64_t id : identifiers.debugInfoIds())
    ids.push_back(id);
  return llvm::json::Object{{"zulkId", identifiers.zulkId()}, {"debugInfoIds", std::move(ids)}};
}

} // namespace QUIB

size_t std::hash<QUIB::CompileIdentifiers>::operator()(const QUIB::CompileIdentifiers &identifiers) const noexcept {
  // A sum of element hashes does not depend on the iteration order.
  size_t setHash = 0;
  for (uint64_t id : identifiers.debugInfoIds())
    setHash += llvm::hash_value(id);
  return llvm::hash_combine(identifiers.zulkId(), setHash);
}
