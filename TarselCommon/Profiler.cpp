#include "TarselCommon/Profiler.h"

namespace TarselCommon {

namespace {

// The empty profiler's callbacks, made once and shared by every empty
// profiler, so that turning an absent profiler into one allocates nothing.
struct NoOpCallbacks {
  std::shared_ptr<const Profiler::LogEventCallback> logEvent =
      std::make_shared<const Profiler::LogEventCallback>([](const LogEvent &) {});
  std::shared_ptr<const Profiler::LogEventBeginCallback> logEventBegin =
      std::make_shared<const Profiler::LogEventBeginCallback>([](const LogEvent &) -> uint64_t { return 0; });
  std::shared_ptr<const Profiler::LogEventEndCallback> logEventEnd =
      std::make_shared<const Profiler::LogEventEndCallback>([](const LogEvent &, uint64_t) {});
  std::shared_ptr<const Profiler::LogEventBufferCallback> logEventBuffer =
      std::make_shared<const Profiler::LogEventBufferCallback>(
          [](std::span<const std::byte>, const CompileIdentifiers &, const Profiler::EventBufferDecoder &) {});
};

const NoOpCallbacks &noOpCallbacks() {
  static const NoOpCallbacks callbacks;
  return callbacks;
}

template <class Callback>
std::shared_ptr<const Callback> share(Callback callback, const std::shared_ptr<const Callback> &fallback) {
  if (!callback)
    return fallback;
  return std::make_shared<const Callback>(std::move(callback));
}

} // namespace

Profiler::Profiler()
    : logEvent_(noOpCallbacks().logEvent), logEventBegin_(noOpCallbacks().logEventBegin),
      logEventEnd_(noOpCallbacks().logEventEnd), logEventBuffer_(noOpCallbacks().logEventBuffer) {}

Profiler::Profiler(bool isEnabled, Configuration configuration, LogEventCallback logEvent,
                   LogEventBeginCallback logEventBegin, LogEventEndCallback logEventEnd,
                   LogEventBufferCallback logEventBuffer)
    : isEnabled_(isEnabled), configuration_(configuration),
      logEvent_(share(std::move(logEvent), noOpCallbacks().logEvent)),
      logEventBegin_(share(std::move(logEventBegin), noOpCallbacks().logEventBegin)),
      logEventEnd_(share(std::move(logEventEnd), noOpCallbacks().logEventEnd)),
      logEventBuffer_(share(std::move(logEventBuffer), noOpCallbacks().logEventBuffer)) {}

Profiler getProfiler(const std::optional<Profiler> &profiler) { return profiler ? *profiler : Profiler(); }

} // namespace TarselCommon
