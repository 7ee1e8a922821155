#include "TarselRuntime/Program/IntermediateLogger.h"

namespace TarselRuntime {

namespace {
/// One callback shared by every logger that was given none.
const std::shared_ptr<const IntermediateLogger::Callback> &ignoringCallback() {
  static const std::shared_ptr<const IntermediateLogger::Callback> callback =
      std::make_shared<const IntermediateLogger::Callback>(
          [](const Intermediate::Views &, const TarselCommon::CompileIdentifiers &,
             const std::vector<Intermediate::LogMessage> &) {});
  return callback;
}

/// One empty configuration shared by every logger made without one.
const std::shared_ptr<const IntermediateLogger::Configuration> &emptyConfiguration() {
  static const std::shared_ptr<const IntermediateLogger::Configuration> configuration =
      std::make_shared<const IntermediateLogger::Configuration>();
  return configuration;
}
} // namespace

bool IntermediateLogger::Configuration::isMaskPositionEnabled(const TarselCommon::CompileIdentifiers &compileIds,
                                                              std::uint32_t position,
                                                              Intermediate::Kind kind) const {
  auto found = intermediateMasks_.find(compileIds);
  if (found == intermediateMasks_.end())
    return true;
  return found->second.isPositionEnabled(position, kind);
}

IntermediateLogger::IntermediateLogger() : configuration_(emptyConfiguration()), logIntermediates_(ignoringCallback()) {}

IntermediateLogger::IntermediateLogger(bool isEnabled, Configuration configuration, Callback logIntermediates)
    : isEnabled_(isEnabled), configuration_(std::make_shared<const Configuration>(std::move(configuration))),
      logIntermediates_(logIntermediates ? std::make_shared<const Callback>(std::move(logIntermediates))
                                         : ignoringCallback()) {}

} // namespace TarselRuntime
