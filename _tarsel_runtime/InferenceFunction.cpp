#include "_tarsel_runtime/InferenceFunction.h"

#include "_tarsel_runtime/InferenceFunctionDescriptor.h"
#include "_tarsel_runtime/NDArray.h"

#include "PythonBridge/Future.h"
#include "PythonBridge/InterpreterGate.h"
#include "PythonBridge/PythonDictionary.h"

#include "TarselRuntime/Support/Executor.h"
#include "TarselRuntime/Support/TarselError.h"

#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace TarselPython {

using namespace PythonBridge;
using TarselRuntime::NDArray;

std::string PythonInferenceFunction::description() const {
  return "_InferenceFunction(" + inner.descriptor().name() + ")";
}

PythonError pythonErrorOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const PythonError &pythonError) {
    return pythonError;
  } catch (const TarselRuntime::TarselError &runtimeError) {
    if (runtimeError.kind() == TarselRuntime::TarselError::Kind::missingValue)
      return PythonError::key(runtimeError.what());
    return nativeErrorOf(runtimeError);
  } catch (const std::exception &other) {
    return nativeErrorOf(other);
  } catch (...) {
    return PythonError::runtime("Unknown error");
  }
}

namespace {

using WrapperMap = std::map<std::string, std::shared_ptr<NDArrayWrapper>>;

/// Everything one call hands to the run, in place or on the executor.
struct PendingCall {
  TarselRuntime::InferenceFunction function;
  /// Handles on the input and state arrays: the views in `inputs` and
  /// `stateViews` do not own their storage, and Python may drop the
  /// _NDArray objects as soon as the call has returned.
  std::vector<NDArray> inputArrays;
  std::vector<NDArray> stateArrays;
  TarselRuntime::InferenceFunctionInputs inputs;
  TarselRuntime::InferenceFunctionMutableViews stateViews;
  /// The elements of the inputs and states together, which the choice of
  /// where to run compares with earlier runs.
  int64_t elementCount = 0;
  Future future;
};

using CallResults = std::vector<std::pair<std::string, NDArray>>;
using CallOutcome = std::variant<CallResults, PythonError>;

/// The _NDArray wrapper of a value: none for an object that is not a box,
/// an empty pointer inside for a box of another type.
std::optional<std::shared_ptr<NDArrayWrapper>> ndArrayOf(const PythonObject &value) {
  std::shared_ptr<AnyWrapper> wrapper = AnyWrapper::fromUnsafeObjectPointer(value.pointer());
  if (!wrapper)
    return std::nullopt;
  auto array = std::dynamic_pointer_cast<Wrapper<PythonNDArray>>(wrapper);
  return array ? array->wrapped.inner : nullptr;
}

/// Walks the keys of a dict argument in its key order.
template <class Visit>
void forEachEntry(const PythonDictionary &dictionary, const char *argumentName, Visit &&visit) {
  PythonList keys = dictionary.keys();
  for (Py_ssize_t i = 0; i < keys.count(); ++i) {
    PythonObject key = keys[i];
    std::optional<std::string> name = PyUnicode_Check(key.pointer()) ? fromPython<std::string>(key) : std::nullopt;
    if (!name)
      throw PythonError::runtime(std::string("Key for '") + argumentName + "' dict must be a string.");
    std::optional<PythonObject> value = dictionary[key];
    if (!value) // a key's own __eq__ or __hash__ changed the dict meanwhile
      throw PythonError::runtime(std::string("'") + argumentName + "' dict changed while it was read.");
    visit(*name, *value);
  }
}

/// Runs the call and converts its outputs, without the interpreter lock,
/// and adds its duration to the function's run summary.
CallOutcome runCall(PendingCall &call) {
  const auto start = std::chrono::steady_clock::now();
  CallOutcome outcome = [&]() -> CallOutcome {
    try {
      TarselRuntime::InferenceFunctionOutputs outputs = call.function.run(
          call.inputs, std::move(call.stateViews), TarselRuntime::InferenceFunctionMutableViews());
      call.stateArrays.clear();

      CallResults results;
      for (const std::string &name : outputs.names()) {
        std::optional<TarselRuntime::InferenceValue> value = outputs.remove(name);
        const TarselRuntime::InferenceValue::Descriptor *descriptor =
            call.function.descriptor().outputDescriptor(name);
        if (descriptor && descriptor->kind() == TarselRuntime::InferenceValue::Kind::image)
          throw PythonError::runtime("Image outputs are not supported.");
        std::optional<NDArray> array = value ? std::move(*value).takeTensor() : std::nullopt;
        if (!array)
          throw PythonError::runtime("Expected NDArray output for '" + name + "' but got nil tensor.");
        results.emplace_back(name, std::move(*array));
      }
      return results;
    } catch (...) {
      return pythonErrorOf(std::current_exception());
    }
  }();
  call.function.runDurations().record(std::chrono::steady_clock::now() - start, call.elementCount);
  return outcome;
}

/// Completes the call's future with the outcome, holding the interpreter
/// lock: at once on the loop's thread (`now`), else posted to the loop.
void completeCall(const PendingCall &call, CallOutcome outcome, bool now) {
  std::optional<PythonError> error;
  if (auto *failure = std::get_if<PythonError>(&outcome))
    error = *failure;
  else {
    try {
      PythonDictionary result;
      for (auto &[name, array] : std::get<CallResults>(outcome))
        result.set(name, toPython(PythonNDArray{std::make_shared<NDArrayWrapper>(std::move(array))}));
      if (now)
        call.future.fulfillNow(result.pythonObject());
      else
        call.future.fulfill(result.pythonObject());
      return;
    } catch (...) {
      error = pythonErrorOf(std::current_exception());
    }
  }
  if (now)
    call.future.failNow(*error);
  else
    call.future.fail(*error);
}

PythonObject callBody(const PythonInferenceFunction &function, Py_ssize_t positionalCount,
                      const std::map<std::string, PythonObject> &keywords) {
  if (positionalCount > 0)
    throw PythonError::runtime("Positional arguments are not supported. Use keyword arguments.");
  std::set<std::string> unexpected;
  for (const auto &entry : keywords)
    unexpected.insert(entry.first);
  unexpected.erase("inputs");
  unexpected.erase("state");
  if (!unexpected.empty())
    throw PythonError::type("Unexpected keyword argument: '" + *unexpected.begin() + "'.");

  auto inputsArgument = keywords.find("inputs");
  if (inputsArgument == keywords.end())
    throw PythonError::runtime("Missing required 'inputs' dictionary parameter.");
  std::optional<PythonDictionary> inputsDictionary = PythonDictionary::from(inputsArgument->second);
  if (!inputsDictionary)
    throw PythonError::type("'inputs' parameter must be a dictionary.");
  WrapperMap inputMap;
  forEachEntry(*inputsDictionary, "inputs", [&](const std::string &name, const PythonObject &value) {
    std::optional<std::shared_ptr<NDArrayWrapper>> wrapper = ndArrayOf(value);
    if (!wrapper || !*wrapper)
      throw PythonError::type("Input '" + name + "' must be an NDArray.");
    inputMap[name] = *wrapper;
  });

  auto stateArgument = keywords.find("state");
  if (stateArgument == keywords.end())
    throw PythonError::runtime("Missing required 'state' dictionary parameter.");
  std::optional<PythonDictionary> stateDictionary = PythonDictionary::from(stateArgument->second);
  if (!stateDictionary)
    throw PythonError::type("'state' parameter must be a dictionary.");
  WrapperMap stateMap;
  forEachEntry(*stateDictionary, "state", [&](const std::string &name, const PythonObject &value) {
    std::optional<std::shared_ptr<NDArrayWrapper>> wrapper = ndArrayOf(value);
    if (!wrapper)
      throw PythonError::type("Invalid state value for key '" + name + "'");
    if (!*wrapper)
      throw PythonError::type("Output backing must be NDArray.");
    stateMap[name] = *wrapper;
  });

  // The views are taken from handles that the call keeps until it ends.
  auto call = std::make_shared<PendingCall>(PendingCall{function.inner, {}, {}, {}, {}, 0, Future()});
  call->inputArrays.reserve(inputMap.size());
  for (const auto &entry : inputMap) {
    call->inputArrays.push_back(entry.second->ndArray);
    call->inputs.insert(call->inputArrays.back().rawView(), entry.first);
    call->elementCount += call->inputArrays.back().scalarCount();
  }
  // Each state's storage is made unique and its writable view taken here,
  // under the interpreter lock: Python reads the same wrapper (buffer
  // export, properties) only while holding the lock, so it never sees the
  // array half exchanged. The run then writes the unique storage without it.
  call->stateArrays.reserve(stateMap.size());
  for (auto &[name, wrapper] : stateMap) {
    call->stateViews.insert(wrapper->ndArray.mutableRawView(), name);
    call->stateArrays.push_back(wrapper->ndArray);
    call->elementCount += wrapper->ndArray.scalarCount();
  }
  PythonObject result = call->future.object();

  // A function whose runs have been short runs here, with the lock released
  // for the run: handing the call to a worker and the result back to the
  // loop would cost more than the run. Its future is complete on return.
  if (function.inner.runDurations().expectsShortRun(call->elementCount)) {
    std::optional<CallOutcome> outcome;
    std::exception_ptr failure;
    Py_BEGIN_ALLOW_THREADS
    try {
      outcome.emplace(runCall(*call));
    } catch (...) {
      failure = std::current_exception();
    }
    Py_END_ALLOW_THREADS
    if (!outcome)
      outcome.emplace(pythonErrorOf(failure));
    completeCall(*call, std::move(*outcome), true);
    return result;
  }

  TarselRuntime::post([call = std::move(call)]() mutable {
    CallOutcome outcome = runCall(*call);
    // One entry into the interpreter builds the result and posts it; the
    // call's Python handles are dropped while the lock is held. A gate that
    // refuses the entry means the interpreter is shutting down and nobody
    // awaits the future.
    withLiveInterpreter([&] {
      completeCall(*call, std::move(outcome), false);
      call.reset();
    });
  });
  return result;
}

PyObject *callSlot(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonInferenceFunction>(self);
    if (!args || !PyTuple_Check(args))
      fatalError("Expected arguments to be a tuple.");
    std::map<std::string, PythonObject> keywords;
    if (kwargs) {
      PyObject *key = nullptr;
      PyObject *value = nullptr;
      Py_ssize_t position = 0;
      while (PyDict_Next(kwargs, &position, &key, &value)) {
        std::optional<std::string> name = PythonObject::text(key);
        if (!name)
          throw PythonError::type("Keywords must be strings.");
        keywords.emplace(*name, PythonObject::retaining(value));
      }
    }
    return callBody(wrapper->wrapped, PyTuple_Size(args), keywords).pointerIncreasingReferenceCount();
  });
}

PyObject *getDesc(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonInferenceFunction>(self);
    return toPython(PythonInferenceFunctionDescriptor{wrapper->wrapped.inner.descriptor()})
        .pointerIncreasingReferenceCount();
  });
}

} // namespace

PythonType::Definition inferenceFunctionTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonInferenceFunction::pythonTypeName));
  definition.flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
  definition.setSlot(SlotKey::call, &callSlot);
  definition.setGetSet({getterRecord("desc", &getDesc)});
  return definition;
}

} // namespace TarselPython
