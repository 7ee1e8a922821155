#include "TarselRuntime/Support/Environment.h"

#include <cstdlib>

namespace TarselRuntime::Environment {

std::optional<std::string> value(const char *name) {
  // getenv is safe against concurrent readers; the runtime never writes
  // its own environment.
  const char *text = std::getenv(name);
  if (!text)
    return std::nullopt;
  return std::string(text);
}

} // namespace TarselRuntime::Environment
