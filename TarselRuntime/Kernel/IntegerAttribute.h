#pragma once
// The integer payload of an integer or enumeration attribute of a program:
// the value kernels read when a call carries a mode as an attribute.

#include "TarselRuntime/Program/AttributeProvider.h"

#include <cstdint>
#include <optional>

namespace TarselRuntime {

/// The 64-bit value field of an integer attribute or of an enumeration
/// attribute (the enumeration's integer value), 0 when the field is not
/// stored. None for every other kind: their tables hold no 64-bit integer
/// in that place, and reading one there would read past the stored field.
std::optional<int64_t> zulkIntegerAttrValue(const Attribute &attribute);

} // namespace TarselRuntime
