#include "QUIB/ExecutionContext.h"

namespace QUIB {

Program::~Program() = default;

} // namespace QUIB
