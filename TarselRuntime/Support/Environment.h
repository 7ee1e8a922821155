#pragma once
// The one place the runtime reads its process environment. Each setting
// that depends on the environment reads it once, the first time it is
// needed, and keeps the result for the life of the process.

#include <optional>
#include <string>

namespace TarselRuntime::Environment {

/// The value of environment variable `name` now; none when it is not set.
std::optional<std::string> value(const char *name);

} // namespace TarselRuntime::Environment
