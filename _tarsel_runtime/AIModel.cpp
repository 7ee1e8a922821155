#include "_tarsel_runtime/AIModel.h"

#include "_tarsel_runtime/InferenceFunction.h"
#include "_tarsel_runtime/IntermediateLogger.h"
#include "_tarsel_runtime/Profiler.h"

#include "PythonBridge/Future.h"
#include "PythonBridge/InterpreterGate.h"

#include "TarselRuntime/Support/Executor.h"

#include <llvm/Support/raw_ostream.h>

#include <exception>
#include <optional>
#include <utility>

namespace TarselPython {

using namespace PythonBridge;

std::string PythonAIModel::description() const {
  std::string text = "Function Names:";
  for (const std::string &name : inner.functionNames())
    text += "\n\t" + name;
  return text;
}

std::string pathArgument(const PythonObject &object) {
  PyObject *text = PyObject_Str(object.pointer());
  if (!text) {
    if (std::optional<PythonError> error = PythonError::fetch())
      throw *error;
    throw PythonError::type("Path argument has no text form.");
  }
  PythonObject owned = PythonObject::consuming(text);
  std::optional<std::string> path = fromPython<std::string>(owned);
  if (!path) {
    if (std::optional<PythonError> error = PythonError::fetch())
      throw *error;
    throw PythonError::type("Path argument has no text form.");
  }
  return *path;
}

namespace {

/// A native error of the model layer as Python sees it: RuntimeError, or
/// MemoryError for memory the runtime could not allocate.
PythonError runtimeErrorOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const PythonError &pythonError) {
    return pythonError;
  } catch (const std::exception &other) {
    return nativeErrorOf(other);
  } catch (...) {
    return PythonError::runtime("Unknown error");
  }
}

int initialize(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guardedStatus([&] {
    ArgumentParser parser("init()", args, kwargs);
    const std::string path = pathArgument(parser.parseMixed("path"));
    std::optional<TarselRuntime::AIModel> model;
    try {
      model.emplace(path);
    } catch (...) {
      throw runtimeErrorOf(std::current_exception());
    }
    initializeBox(self, PythonAIModel{std::move(*model)});
    return 0;
  });
}

PyObject *load(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("load()", args, kwargs);
    std::string path = pathArgument(parser.parseMixed("path"));
    Future future;
    TarselRuntime::post([path = std::move(path), future] {
      try {
        TarselRuntime::AIModel model(path);
        std::optional<PythonError> conversionError;
        withLiveInterpreter([&] {
          try {
            future.fulfill(toPython(PythonAIModel{std::move(model)}));
          } catch (...) {
            conversionError = runtimeErrorOf(std::current_exception());
          }
        });
        if (conversionError)
          future.fail(*conversionError);
      } catch (...) {
        future.fail(runtimeErrorOf(std::current_exception()));
      }
    });
    return future.object().pointerIncreasingReferenceCount();
  });
}

PyObject *loadWithSpecialization(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&]() -> PyObject * {
    ArgumentParser parser("load_with_specialization()", args, kwargs);
    PythonObject path = parser.parseMixed("path");
    (void)parser.parseMixed("options");
    (void)pathArgument(path);
    throw PythonError::runtime("Loading a model with specialization is not supported on this platform.");
  });
}

PyObject *loadFunction(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonAIModel>(self);
    ArgumentParser parser("load_function()", args, kwargs);
    const std::string name = parser.parseMixed<std::string>("function_name");
    PythonObject loggerObject = parser.parseMixed("intermediate_logger", PythonObject::none());
    PythonObject profilerObject = parser.parseMixed("profiler", PythonObject::none());

    // An object of any other type counts as absent.
    std::optional<TarselRuntime::IntermediateLogger> logger;
    if (auto record = wrappedValue<PythonIntermediateLogger>(loggerObject.pointer()))
      logger = record->inner;
    std::optional<TarselCommon::Profiler> profiler;
    if (auto record = wrappedValue<PythonProfiler>(profilerObject.pointer()))
      profiler = record->inner;

    // Loading runs the function's setup, which may report to the Python
    // profiler and logger from runtime threads while this thread waits: the
    // interpreter lock is released for the load so that they can take it.
    const TarselRuntime::AIModel model = wrapper->wrapped.inner;
    std::optional<TarselRuntime::InferenceFunction> function;
    std::exception_ptr failure;
    Py_BEGIN_ALLOW_THREADS
    try {
      function = model.loadFunction(name, TarselRuntime::AIModel::Resolver{}, {}, std::move(profiler),
                                    std::move(logger));
    } catch (...) {
      failure = std::current_exception();
    }
    Py_END_ALLOW_THREADS
    if (failure)
      throw runtimeErrorOf(failure);
    if (!function)
      return PythonObject::none().pointerIncreasingReferenceCount();
    return toPython(PythonInferenceFunction{std::move(*function)}).pointerIncreasingReferenceCount();
  });
}

PyObject *getFunctionNames(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonAIModel>(self);
    return toPython(wrapper->wrapped.inner.functionNames()).pointerIncreasingReferenceCount();
  });
}

PyObject *getDebugInfos(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonAIModel>(self);
    std::string text;
    try {
      llvm::raw_string_ostream stream(text);
      stream << TarselRuntime::toJSON(wrapper->wrapped.inner.debugInfos());
      stream.flush();
    } catch (...) {
      throw runtimeErrorOf(std::current_exception());
    }
    PyObject *bytes = PyBytes_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    if (!bytes)
      throw PythonError::fetch().value_or(PythonError::memory("Out of memory"));
    return bytes;
  });
}

} // namespace

PythonType::Definition aiModelTypeDefinition() {
  PythonType::Definition definition = AnyWrapper::typeDefinition(qualifiedTypeName(PythonAIModel::pythonTypeName));
  definition.setSlot(SlotKey::init, &initialize);
  definition.setGetSet({getterRecord("function_names", &getFunctionNames),
                        getterRecord("_debug_infos", &getDebugInfos)});
  definition.methods = {staticMethodWithKeywords("load", &load),
                        staticMethodWithKeywords("load_with_specialization", &loadWithSpecialization),
                        methodWithKeywords("load_function", &loadFunction)};
  return definition;
}

} // namespace TarselPython
