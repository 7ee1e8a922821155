#include "TarselRuntime/Program/ArgumentIntent.h"

namespace TarselRuntime {

std::string_view name(ArgumentIntent intent) noexcept {
  switch (intent) {
  case ArgumentIntent::out: return "out";
  case ArgumentIntent::inout: return "inout";
  case ArgumentIntent::return_: return "return";
  case ArgumentIntent::in: return "in";
  case ArgumentIntent::param: return "param";
  case ArgumentIntent::metadata: return "metadata";
  }
  return "unknown";
}

} // namespace TarselRuntime
