#include "TarselCommon/ActivityIdentifier.h"

#include <llvm/ADT/Hashing.h>

namespace TarselCommon {

std::string ActivityIdentifier::description() const {
  return std::to_string(code_) + "_" + std::to_string(instanceId_);
}

ActivityIdentifier ActivityIdentifier::fromJSON(const llvm::json::Value &value, const CodingPath &path) {
  const llvm::json::Object &object = readObject(value, path);
  uint32_t code = readUInt32(readMember(object, "code", path), path.appending("code"));
  uint64_t instanceId = readUInt64(readMember(object, "instanceId", path), path.appending("instanceId"));
  return {code, instanceId};
}

llvm::json::Value toJSON(const ActivityIdentifier &identifier) {
  return llvm::json::Object{{"code", identifier.code()}, {"instanceId", identifier.instanceId()}};
}

} // namespace TarselCommon

size_t std::hash<TarselCommon::ActivityIdentifier>::operator()(
    const TarselCommon::ActivityIdentifier &identifier) const noexcept {
  return llvm::hash_combine(identifier.code(), identifier.instanceId());
}
