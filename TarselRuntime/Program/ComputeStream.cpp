#include "TarselRuntime/Program/ComputeStream.h"

#include "TarselRuntime/Support/TarselError.h"

namespace TarselRuntime {

ComputeStream::ComputeStream() : activityId_(TarselCommon::ActivityIdentifier::noActivity()) {}

std::shared_ptr<ComputeStream> ComputeStream::create() { return std::make_shared<ComputeStream>(); }

void ComputeStream::currentWorkCompleted(const std::function<void()> &continuation) const {
  if (!continuation)
    throw TarselError::invalidValue("A compute stream waiter needs a continuation.");
  continuation();
}

} // namespace TarselRuntime
