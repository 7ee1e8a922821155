#include "_tarsel_runtime/IntermediateLogger.h"

#include "_tarsel_runtime/CompileIdentifiers.h"
#include "_tarsel_runtime/NDArray.h"

#include "TarselRuntime/Kernel/IntermediateViews.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace TarselPython {

using namespace PythonBridge;
using TarselRuntime::Intermediate::Identifier;

// ---- SendablePythonCallback --------------------------------------------------

std::shared_ptr<SendablePythonCallback> SendablePythonCallback::make(PythonObject object) {
  InterpreterGate::install();
  return std::shared_ptr<SendablePythonCallback>(new SendablePythonCallback(std::move(object)));
}

const PythonObject &SendablePythonCallback::callable() const {
  if (!inner_)
    fatalError("Callback has been released");
  return *inner_;
}

void SendablePythonCallback::reportPendingError() const {
  if (PyErr_Occurred())
    PyErr_WriteUnraisable(callable().pointer());
}

// ---- the runtime logger's callback -------------------------------------------

namespace {

/// A dense copy of the viewed elements, owned by the new array alone: the
/// runtime may write new values into the viewed buffer once the callback has
/// returned, while Python may keep the array for as long as it likes.
TarselRuntime::NDArray ownedCopy(const TarselRuntime::NDArrayRawView &view) {
  TarselRuntime::NDArray copy(TarselRuntime::DimensionArray(view.shape()), view.scalarType());
  copy.mutableRawView().copyElements(view);
  return copy;
}

/// The identifiers in the order of the operation's operands: the view map's
/// own order is arbitrary, and the values list carries no identifiers.
std::vector<Identifier> operandOrder(const TarselRuntime::Intermediate::Views &views) {
  std::vector<Identifier> keys = views.keys();
  std::sort(keys.begin(), keys.end(), [](const Identifier &a, const Identifier &b) {
    return std::tie(a.position, a.name) < std::tie(b.position, b.name);
  });
  return keys;
}

} // namespace

TarselRuntime::IntermediateLogger::Callback
intermediateCallback(std::shared_ptr<SendablePythonCallback> holder) {
  return [holder = std::move(holder)](const TarselRuntime::Intermediate::Views &views,
                                      const TarselCommon::CompileIdentifiers &compileIds,
                                      const std::vector<TarselRuntime::Intermediate::LogMessage> &) {
    holder->call([&](const PythonObject &callable) {
      PythonList values;
      for (const Identifier &identifier : operandOrder(views)) {
        std::optional<TarselRuntime::NDArrayRawView> array = views[identifier].ndArray();
        if (!array) {
          values.append(PythonObject::none());
          continue;
        }
        values.append(toPython(PythonNDArray{std::make_shared<NDArrayWrapper>(ownedCopy(*array))}));
      }
      PythonObject kind(TarselRuntime::Intermediate::rawValue(views.kind()));
      PythonObject ids = toPython(PythonCompileIdentifiers{compileIds});
      // The result is dropped; a failed call leaves its error for call().
      (void)callable.callAsFunction({values.pythonObject(), kind, ids});
    });
  };
}

// ---- the Python type -----------------------------------------------------------

std::string PythonIntermediateLogger::description() const {
  return std::string("IntermediateLogger(is_enabled=") + (inner.isEnabled() ? "True" : "False") +
         ", requested_intermediates=" + std::to_string(inner.logIntermediateOps().size()) + ")";
}

namespace {

constexpr const char *requestedMessage = "requested_intermediates cannot be None or empty";

int initialize(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guardedStatus([&] {
    ArgumentParser parser("init()", args, kwargs);
    PythonObject requested = parser.parseMixed("requested_intermediates");
    PythonObject callback = parser.parseMixed("callback");
    const bool isEnabled = parser.parseMixed<bool>("is_enabled", true);

    // None, a non-list (a tuple included) and an empty list are refused alike.
    std::optional<PythonList> list = PythonList::from(requested);
    if (!list)
      throw PythonError::value(requestedMessage);
    const std::vector<PythonObject> items = list->items();
    if (items.empty())
      throw PythonError::value(requestedMessage);
    TarselRuntime::IntermediateLogger::Configuration::OperationSet operations;
    for (const PythonObject &item : items) {
      auto ids = fromPython<PythonCompileIdentifiers>(item);
      if (!ids)
        throw PythonError::type("requested_intermediates must contain CompileIdentifiers objects");
      operations.insert(ids->inner);
    }

    TarselRuntime::IntermediateLogger logger(
        isEnabled, TarselRuntime::IntermediateLogger::Configuration(std::move(operations), {}),
        intermediateCallback(SendablePythonCallback::make(std::move(callback))));
    initializeBox(self, PythonIntermediateLogger{std::move(logger)});
    return 0;
  });
}

PyObject *getIsEnabled(PyObject *self, void *) {
  return guarded([&] {
    return toPython(requireWrapper<PythonIntermediateLogger>(self)->wrapped.inner.isEnabled())
        .pointerIncreasingReferenceCount();
  });
}

PyObject *getRequestedIntermediates(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonIntermediateLogger>(self);
    PythonList list;
    for (const TarselCommon::CompileIdentifiers &ids : wrapper->wrapped.inner.logIntermediateOps())
      list.append(toPython(PythonCompileIdentifiers{ids}));
    return list.pythonObject().pointerIncreasingReferenceCount();
  });
}

} // namespace

PythonType::Definition intermediateLoggerTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonIntermediateLogger::pythonTypeName));
  definition.setSlot(SlotKey::init, &initialize);
  definition.setGetSet({getterRecord("is_enabled", &getIsEnabled),
                        getterRecord("requested_intermediates", &getRequestedIntermediates)});
  return definition;
}

} // namespace TarselPython
