#include "TarselCommon/CompileIdentifiers.h"

#include <llvm/ADT/Hashing.h>

namespace TarselCommon {

CompileIdentifiers CompileIdentifiers::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  const llvm::json::Object &object = readObject(value, path);
  uint64_t id = readUInt64(readMember(object, "id", path), path.appending("id"));
  uint64_t delegateId = readUInt64(readMember(object, "delegateId", path), path.appending("delegateId"));
  return {id, delegateId};
}

llvm::json::Value toJSON(const CompileIdentifiers &identifiers) {
  return llvm::json::Object{{"id", identifiers.id()}, {"delegateId", identifiers.delegateId()}};
}

} // namespace TarselCommon

size_t std::hash<TarselCommon::CompileIdentifiers>::operator()(
    const TarselCommon::CompileIdentifiers &identifiers) const noexcept {
  return llvm::hash_combine(identifiers.id(), identifiers.delegateId());
}
