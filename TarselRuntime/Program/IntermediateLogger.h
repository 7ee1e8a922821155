#pragma once
// IntermediateLogger: lets a caller observe values inside an inference (the
// inputs and outputs of the function and of the operations inside it) while
// it runs. It is given when a function is loaded, kept in the function's
// execution information and copied into the kernel contexts of each run.
//
// The code that logs checks isEnabled() and that the compiled unit is listed
// in logIntermediateOps(), tests each position with isMaskPositionEnabled(),
// and hands the wanted values to the callback. The logger itself filters
// nothing: the callback gets exactly what it is given.
//
// The logger is a plain value. Copies share the callback, which may be
// called from any thread, also concurrently, so a callback that keeps state
// locks it itself.

#include "TarselCommon/CompileIdentifiers.h"
#include "TarselRuntime/Program/Intermediate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace TarselRuntime {

class IntermediateLogger {
public:
  using Callback = std::function<void(const Intermediate::Views &views,
                                      const TarselCommon::CompileIdentifiers &compileIds,
                                      const std::vector<Intermediate::LogMessage> &messages)>;

  /// Which values are wanted.
  class Configuration {
  public:
    using OperationSet = std::unordered_set<TarselCommon::CompileIdentifiers>;
    using MaskMap = std::unordered_map<TarselCommon::CompileIdentifiers, Intermediate::Mask>;

    /// No operations, no masks.
    Configuration() = default;
    Configuration(OperationSet logIntermediateOps, MaskMap intermediateMasks)
        : logIntermediateOps_(std::move(logIntermediateOps)), intermediateMasks_(std::move(intermediateMasks)) {}

    /// The compiled units whose intermediates are logged.
    const OperationSet &logIntermediateOps() const noexcept { return logIntermediateOps_; }
    void setLogIntermediateOps(OperationSet operations) { logIntermediateOps_ = std::move(operations); }
    /// Per compiled unit, which positions of which kind are logged.
    const MaskMap &intermediateMasks() const noexcept { return intermediateMasks_; }
    void setIntermediateMasks(MaskMap masks) { intermediateMasks_ = std::move(masks); }

    /// Whether the value at `position` of `kind` of the unit is wanted: true
    /// unless a mask exists for the unit and leaves the position's bit of
    /// that kind clear. Reads neither the operation set nor any switch.
    bool isMaskPositionEnabled(const TarselCommon::CompileIdentifiers &compileIds, std::uint32_t position,
                               Intermediate::Kind kind) const;

  private:
    OperationSet logIntermediateOps_;
    MaskMap intermediateMasks_;
  };

  /// Logging off, empty configuration, a callback that does nothing.
  IntermediateLogger();
  /// An empty `logIntermediates` is replaced by the callback that does
  /// nothing, so the callback can always be called.
  IntermediateLogger(bool isEnabled, Configuration configuration, Callback logIntermediates);

  bool isEnabled() const noexcept { return isEnabled_; }
  void setEnabled(bool isEnabled) noexcept { isEnabled_ = isEnabled; }
  const Configuration &configuration() const noexcept { return *configuration_; }
  void setConfiguration(Configuration configuration) {
    configuration_ = std::make_shared<const Configuration>(std::move(configuration));
  }
  /// The callback that receives the wanted values.
  const Callback &logIntermediates() const noexcept { return *logIntermediates_; }
  /// The configuration's operation set.
  const Configuration::OperationSet &logIntermediateOps() const noexcept {
    return configuration_->logIntermediateOps();
  }

  /// The configuration's mask test.
  bool isMaskPositionEnabled(const TarselCommon::CompileIdentifiers &compileIds, std::uint32_t position,
                             Intermediate::Kind kind) const {
    return configuration_->isMaskPositionEnabled(compileIds, position, kind);
  }

private:
  bool isEnabled_ = false;
  /// Shared by copies and replaced, never changed, by setConfiguration:
  /// every run, every delegate call and every context made on its own copies
  /// the logger, and copying the operation set and masks each time would
  /// cost more than the call.
  std::shared_ptr<const Configuration> configuration_;
  std::shared_ptr<const Callback> logIntermediates_;
};

} // namespace TarselRuntime
