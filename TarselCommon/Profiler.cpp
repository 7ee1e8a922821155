#include "TarselCommon/Profiler.h"

namespace TarselCommon {

namespace {

// The empty profiler's callbacks, made once and shared by every empty
// profiler, so that turning an absent profiler into one allocates nothing.
const std::shared_ptr<const Profiler::Callbacks> &noOpCallbacks() {
  static const std::shared_ptr<const Profiler::Callbacks> callbacks =
      std::make_shared<const Profiler::Callbacks>(Profiler::Callbacks{
          [](const LogEvent &) {}, [](const LogEvent &) -> uint64_t { return 0; }, [](const LogEvent &, uint64_t) {},
          [](std::span<const std::byte>, const CompileIdentifiers &, const Profiler::EventBufferDecoder &) {}});
  return callbacks;
}

/// The given callback, or the empty profiler's when it is empty.
template <class Callback> Callback orNoOp(Callback callback, const Callback &fallback) {
  return callback ? std::move(callback) : fallback;
}

} // namespace

Profiler::Profiler() : callbacks_(noOpCallbacks()) {}

Profiler::Profiler(bool isEnabled, Configuration configuration, LogEventCallback logEvent,
                   LogEventBeginCallback logEventBegin, LogEventEndCallback logEventEnd,
                   LogEventBufferCallback logEventBuffer)
    : isEnabled_(isEnabled), configuration_(configuration),
      callbacks_(std::make_shared<const Callbacks>(Callbacks{
          orNoOp(std::move(logEvent), noOpCallbacks()->logEvent),
          orNoOp(std::move(logEventBegin), noOpCallbacks()->logEventBegin),
          orNoOp(std::move(logEventEnd), noOpCallbacks()->logEventEnd),
          orNoOp(std::move(logEventBuffer), noOpCallbacks()->logEventBuffer)})) {}

Profiler getProfiler(const std::optional<Profiler> &profiler) { return profiler ? *profiler : Profiler(); }

} // namespace TarselCommon
