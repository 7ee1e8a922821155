#include "TarselRuntime/Kernel/IntegerAttribute.h"

namespace TarselRuntime {

std::optional<int64_t> zulkIntegerAttrValue(const Attribute &attribute) {
  const Zulk::AttributeRef ref = attribute.program()->attribute(attribute.index());
  if (const auto *enumeration = ref.as<QUIB_FB::QUIB_FB_EnumAttr>())
    return enumeration->value();
  if (const auto *integer = ref.as<QUIB_FB::QUIB_FB_IntegerAttr>())
    return integer->value();
  return std::nullopt;
}

} // namespace TarselRuntime
