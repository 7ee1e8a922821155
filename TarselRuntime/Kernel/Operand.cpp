#include "TarselRuntime/Kernel/Operand.h"

namespace TarselRuntime {

std::string_view Operand::kindName(Kind kind) {
  switch (kind) {
  case Kind::scalar: return "scalar";
  case Kind::ndArray: return "ndArray";
  case Kind::asyncTensor: return "asyncTensor";
  case Kind::type: return "type";
  case Kind::dataSegment: return "dataSegment";
  case Kind::custom: return "custom";
  case Kind::context: return "context";
  case Kind::image: return "image";
  case Kind::computeStream: return "computeStream";
  case Kind::sharedMaskedTensor: return "sharedMaskedTensor";
  case Kind::task: return "task";
  case Kind::taskResult: return "taskResult";
  }
  return "unknown";
}

} // namespace TarselRuntime
