#include "_tarsel_runtime/Profiler.h"

#include "_tarsel_runtime/IntermediateLogger.h"
#include "_tarsel_runtime/LogEvent.h"

#include <memory>
#include <utility>

namespace TarselPython {

using namespace PythonBridge;
using TarselCommon::LogEvent;

std::string PythonProfiler::description() const {
  return std::string("Profiler(is_enabled=") + (inner.isEnabled() ? "True" : "False") + ")";
}

namespace {

PythonObject eventObject(const LogEvent &event) { return toPython(PythonLogEvent{event}); }

/// The interval id a begin callable returned: a non-negative integer that
/// fits 64 bits (a float is truncated); anything else, a negative integer
/// included, means no interval.
uint64_t intervalId(const std::optional<PythonObject> &result) {
  if (!result || result->isNone())
    return PythonProfiler::noInterval;
  std::optional<int64_t> value = fromPython<int64_t>(*result);
  if (!value || *value < 0)
    return PythonProfiler::noInterval;
  return static_cast<uint64_t>(*value);
}

} // namespace

TarselCommon::Profiler makePythonProfiler(PythonObject onLogEvent, PythonObject onLogEventBegin,
                                          PythonObject onLogEventEnd) {
  const bool isEnabled = !(onLogEvent.isNone() && onLogEventBegin.isNone() && onLogEventEnd.isNone());
  auto eventHolder = SendablePythonCallback::make(std::move(onLogEvent));
  auto beginHolder = SendablePythonCallback::make(std::move(onLogEventBegin));
  auto endHolder = SendablePythonCallback::make(std::move(onLogEventEnd));

  auto logEvent = [eventHolder](const LogEvent &event) {
    eventHolder->call(
        [&](const PythonObject &callable) { (void)callable.callAsFunction({eventObject(event)}); });
  };
  auto logEventBegin = [beginHolder](const LogEvent &event) {
    uint64_t result = PythonProfiler::noInterval;
    beginHolder->call([&](const PythonObject &callable) {
      result = intervalId(callable.callAsFunction({eventObject(event)}));
    });
    return result;
  };
  auto logEventEnd = [endHolder](const LogEvent &event, uint64_t id) {
    endHolder->call([&](const PythonObject &callable) {
      PythonObject idObject = static_cast<int64_t>(id) < 0 ? PythonObject::none()
                                                           : PythonObject(static_cast<int64_t>(id));
      (void)callable.callAsFunction({eventObject(event), idObject});
    });
  };
  auto logEventBuffer = [](std::span<const std::byte>, const TarselCommon::CompileIdentifiers &,
                           const TarselCommon::Profiler::EventBufferDecoder &) {};
  const TarselCommon::Profiler::Configuration runtimeEventsOnly({TarselCommon::LogEventKind::runtime}, false);
  return TarselCommon::Profiler(isEnabled, runtimeEventsOnly, std::move(logEvent), std::move(logEventBegin),
                                std::move(logEventEnd), std::move(logEventBuffer));
}

namespace {

int initialize(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guardedStatus([&] {
    ArgumentParser parser("init()", args, kwargs);
    PythonObject onLogEvent = parser.parseMixed("on_log_event", PythonObject::none());
    PythonObject onLogEventBegin = parser.parseMixed("on_log_event_begin", PythonObject::none());
    PythonObject onLogEventEnd = parser.parseMixed("on_log_event_end", PythonObject::none());
    initializeBox(self, PythonProfiler{makePythonProfiler(std::move(onLogEvent), std::move(onLogEventBegin),
                                                          std::move(onLogEventEnd))});
    return 0;
  });
}

} // namespace

PythonType::Definition profilerTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonProfiler::pythonTypeName));
  definition.setSlot(SlotKey::init, &initialize);
  return definition;
}

} // namespace TarselPython
