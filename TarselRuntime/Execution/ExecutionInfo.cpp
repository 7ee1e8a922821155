#include "TarselRuntime/Execution/ExecutionInfo.h"

#include "TarselRuntime/Program/OperationLocation.h"
#include "TarselRuntime/Program/ProgramFileError.h"

#include <string>

namespace TarselRuntime {

const std::shared_ptr<const Zulk::Program> &ExecutionInfo::programReference(uint32_t index) const {
  if (index >= programs.size())
    throw ProgramFileError::malformed("Program index " + std::to_string(index) + " is out of range (" +
                                      std::to_string(programs.size()) + " programs are loaded).");
  return programs[index];
}

const Zulk::Program &ExecutionInfo::program(uint32_t index) const { return *programReference(index); }

Location ExecutionInfo::operationLocation(uint32_t programIndex, const QUIB_FB::QUIB_FB_Operation &operation) const {
  if (std::optional<Location> location = debugInfoLocation(debugInfoReaders, operation))
    return std::move(*location);
  if (programIndex >= programs.size())
    return Location::unknown();
  return programLocation(*programs[programIndex], operation);
}

} // namespace TarselRuntime
