// Test-only extension `_tarsel_test_hooks`: reaches the binding layer and
// the module's record types from Python so that the unittest suite can
// drive them: conversions, argument parsing, errors, capsules, module
// lookup, futures completed from the process-wide executor, records
// (descriptors, log events, function descriptors) made from native values,
// and profilers and intermediate loggers called by runtime work on the
// executor's workers.

#include "PythonBridge/AnyWrapper.h"
#include "PythonBridge/ArgumentParser.h"
#include "PythonBridge/Capsule.h"
#include "PythonBridge/Future.h"
#include "PythonBridge/InterpreterGate.h"
#include "PythonBridge/PythonArrayObject.h"
#include "PythonBridge/PythonConversion.h"
#include "PythonBridge/PythonError.h"
#include "PythonBridge/PythonList.h"
#include "PythonBridge/PythonModule.h"
#include "TarselCommon/LogEvent.h"
#include "TarselRuntime/Model/AIModel.h"
#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/Executable.h"
#include "TarselRuntime/Execution/ExecutableState.h"
#include "TarselRuntime/Support/Executor.h"
#include "TarselRuntime/Kernel/KernelOperandLogging.h"
#include "TarselRuntime/Program/PixelBuffer.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Arrays/SharedMutableBytes.h"
#include "TarselRuntime/Program/ZulkExecutable.h"
#include "TarselRuntime/Program/ZulkProgram.h"
#include "_tarsel_runtime/AIModelAssetSummary.h"
#include "TarselCompiler/FunctionTable.h"
#include "_tarsel_runtime/CompileIdentifiers.h"
#include "_tarsel_runtime/ImageDescriptor.h"
#include "_tarsel_runtime/InferenceFunction.h"
#include "_tarsel_runtime/InferenceFunctionDescriptor.h"
#include "_tarsel_runtime/IntermediateLogger.h"
#include "_tarsel_runtime/LogEvent.h"
#include "_tarsel_runtime/NDArray.h"
#include "_tarsel_runtime/NDArrayDescriptor.h"
#include "_tarsel_runtime/Profiler.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tools/make-example-program/ExampleProgram.h"

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace PythonBridge;
using namespace TarselPython;

namespace {

/// A native value type that nests without bound, to show that converting
/// a self-containing list ends in a failed conversion.
struct Nested {
  std::vector<Nested> items;
  int64_t depth() const {
    int64_t deepest = 0;
    for (const Nested &item : items)
      deepest = std::max(deepest, item.depth());
    return deepest + 1;
  }
};

} // namespace

namespace PythonBridge {
template <> struct PythonConversion<Nested> {
  static std::optional<Nested> fromPython(const PythonObject &object) {
    auto items = PythonConversion<std::vector<Nested>>::fromPython(object);
    if (!items)
      return std::nullopt;
    return Nested{std::move(*items)};
  }
  static std::string typeName() { return "Nested"; }
};
} // namespace PythonBridge

namespace {

const char *kindNames[] = {
#define HOOK_KIND_NAME(name, object) #name,
    PYTHON_BRIDGE_ERROR_KINDS(HOOK_KIND_NAME)
#undef HOOK_KIND_NAME
};

std::optional<PythonError::Kind> kindNamed(const std::string &name) {
  for (std::size_t i = 0; i < PythonError::allCases.size(); ++i)
    if (name == kindNames[i])
      return PythonError::allCases[i];
  return std::nullopt;
}

PythonObject optionalResult(std::optional<PythonObject> value) {
  if (!value)
    return PythonObject::tuple({toPython(false), PythonObject::none()});
  return PythonObject::tuple({toPython(true), *value});
}

template <class T> PythonObject converted(const PythonObject &object) {
  auto value = fromPython<T>(object);
  return optionalResult(value ? std::optional<PythonObject>(toPython(*value)) : std::nullopt);
}

// convert(kind, object) -> (converted?, value)
PyObject *convert(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("convert()", args, kwargs);
    const std::string kind = parser.parsePositional<std::string>();
    PythonObject object = parser.parsePositional();
    PythonObject result = PythonObject::none();
    if (kind == "Int")
      result = converted<int64_t>(object);
    else if (kind == "Double")
      result = converted<double>(object);
    else if (kind == "Float")
      result = converted<float>(object);
    else if (kind == "Bool")
      result = converted<bool>(object);
    else if (kind == "String")
      result = converted<std::string>(object);
    else if (kind == "Optional<Int>")
      result = converted<std::optional<int64_t>>(object);
    else if (kind == "Array<Int>")
      result = converted<std::vector<int64_t>>(object);
    else if (kind == "Dictionary<String, Int>")
      result = converted<std::map<std::string, int64_t>>(object);
    else if (kind == "Nested") {
      auto value = fromPython<Nested>(object);
      result = optionalResult(value ? std::optional(PythonObject(value->depth())) : std::nullopt);
    } else if (kind == "Objects") {
      auto value = arrayOfObjects(object);
      result = optionalResult(value ? std::optional(PythonObject(*value)) : std::nullopt);
    } else if (kind == "TextDictionary") {
      auto value = dictionaryOfObjects(object);
      result = optionalResult(value ? std::optional(dictionaryObject(*value)) : std::nullopt);
    } else if (kind == "List") {
      auto value = PythonList::from(object);
      result = optionalResult(value ? std::optional(PythonObject(value->items())) : std::nullopt);
    } else if (kind == "Capsule") {
      auto value = Capsule::from(object);
      std::optional<PythonObject> info;
      if (value)
        info = PythonObject::tuple({toPython(value->name()),
                                    toPython(value->isValid("dltensor"))});
      result = optionalResult(info);
    } else if (kind == "NumPyArray") {
      auto value = PythonArrayObject::from(object);
      std::optional<PythonObject> info;
      if (value)
        info = PythonObject::dictionaryLiteral(
            {{"rank", PythonObject(value->rank())},
             {"shape", toPython(value->shape())},
             {"strides", toPython(value->strides())},
             {"element_size", PythonObject(value->elementSize())},
             {"alignment", PythonObject(value->alignment())},
             {"data", PythonObject(static_cast<int64_t>(reinterpret_cast<intptr_t>(value->dataPointer())))}});
      result = optionalResult(info);
    } else {
      throw PythonError::value("unknown kind " + kind);
    }
    return result.pointerIncreasingReferenceCount();
  });
}

// parse(function_name, steps, args, kwargs): each step is (mode, name,
// type, default...) with mode "positional", "keyword" or "mixed", type None
// (untyped), "Int" or "String"; a fourth item is the default.
PyObject *parse(PyObject *, PyObject *args, PyObject *) {
  return guarded([&] {
    auto items = *arrayOfObjects(PythonObject::retaining(args));
    if (items.size() != 4)
      throw PythonError::type("parse() takes four arguments");
    ArgumentParser parser(*items[0].text(), items[2].pointer(),
                          items[3].isNone() ? nullptr : items[3].pointer());
    std::vector<PythonObject> results;
    const std::vector<PythonObject> steps = *arrayOfObjects(items[1]);
    for (const PythonObject &stepObject : steps) {
      auto step = *arrayOfObjects(stepObject);
      const std::string mode = *step[0].text();
      const std::string name = step[1].isNone() ? "" : *step[1].text();
      const std::optional<std::string> type = step[2].text();
      std::optional<PythonObject> defaultValue;
      if (step.size() > 3)
        defaultValue = step[3];
      if (!type) {
        if (mode == "positional")
          results.push_back(parser.parsePositional(defaultValue));
        else if (mode == "keyword")
          results.push_back(parser.parseKeyword(name, defaultValue));
        else
          results.push_back(parser.parseMixed(name, defaultValue));
      } else if (*type == "Int") {
        std::optional<int64_t> d;
        if (defaultValue)
          d = fromPython<int64_t>(*defaultValue);
        int64_t value = mode == "positional" ? parser.parsePositional<int64_t>(d)
                        : mode == "keyword"  ? parser.parseKeyword<int64_t>(name, d)
                                             : parser.parseMixed<int64_t>(name, d);
        results.push_back(PythonObject(value));
      } else {
        std::optional<std::string> d;
        if (defaultValue)
          d = defaultValue->text();
        std::string value = mode == "positional" ? parser.parsePositional<std::string>(d)
                            : mode == "keyword"  ? parser.parseKeyword<std::string>(name, d)
                                                 : parser.parseMixed<std::string>(name, d);
        results.push_back(PythonObject(value));
      }
    }
    results.push_back(PythonObject(parser.index()));
    return PythonObject(results).pointerIncreasingReferenceCount();
  });
}

// fetch_error(callable) -> None or (kind name or None, message, class)
PyObject *fetchError(PyObject *, PyObject *callable) {
  return guarded([&] {
    PythonObject function = PythonObject::retaining(callable);
    if (function.callAsFunction())
      return PythonObject::none().pointerIncreasingReferenceCount();
    auto error = PythonError::fetch();
    if (!error)
      return PythonObject::none().pointerIncreasingReferenceCount();
    const bool pending = PythonError::hasError();
    auto kind = error->kind();
    PythonObject kindName =
        kind ? PythonObject(std::string(kindNames[static_cast<std::size_t>(*kind)])) : PythonObject::none();
    return PythonObject::tuple({kindName, PythonObject(error->message()),
                                PythonObject::retaining(error->pythonError()), toPython(pending)})
        .pointerIncreasingReferenceCount();
  });
}

// error_matches(callable, kind_name) -> whether the pending error matches
PyObject *errorMatches(PyObject *, PyObject *args) {
  return guarded([&] {
    auto items = *arrayOfObjects(PythonObject::retaining(args));
    items[0].callAsFunction();
    auto kind = kindNamed(*items[1].text());
    const bool matches = kind && PythonError::hasError(*kind);
    PythonError::clear();
    return toPython(matches).pointerIncreasingReferenceCount();
  });
}

// raise_error(kind_name, message): raises through the entry-point convention
PyObject *raiseError(PyObject *, PyObject *args) {
  return guarded([&]() -> PyObject * {
    auto items = *arrayOfObjects(PythonObject::retaining(args));
    auto kind = kindNamed(*items[0].text());
    if (!kind)
      throw std::runtime_error("native failure: " + *items[1].text());
    throw PythonError(*kind, *items[1].text());
  });
}

// describe(object) -> (description, whether an error is pending); clears it
PyObject *describe(PyObject *, PyObject *object) {
  return guarded([&] {
    std::string text = PythonObject::retaining(object).description();
    const bool pending = PythonError::hasError();
    PythonError::clear();
    return PythonObject::tuple({PythonObject(text), toPython(pending)})
        .pointerIncreasingReferenceCount();
  });
}

// attribute(object, name) -> (found, value, error pending afterwards)
PyObject *attribute(PyObject *, PyObject *args) {
  return guarded([&] {
    auto items = *arrayOfObjects(PythonObject::retaining(args));
    auto value = items[0].attribute(*items[1].text());
    return PythonObject::tuple({toPython(value.has_value()), value ? *value : PythonObject::none(),
                                toPython(PythonError::hasError())})
        .pointerIncreasingReferenceCount();
  });
}

// release_on_worker(object, done_event): the last handle goes on a worker
// thread that does not hold the interpreter lock.
PyObject *releaseOnWorker(PyObject *, PyObject *args) {
  return guarded([&] {
    auto items = *arrayOfObjects(PythonObject::retaining(args));
    PythonObject object = items[0], done = items[1];
    InterpreterGate::install();
    TarselRuntime::post([object, done]() mutable {
      { PythonObject last = std::move(object); }
      // The test may be over and the interpreter on its way out by now.
      withLiveInterpreter([&] {
        if (auto set = done.attribute("set"))
          set->callAsFunction();
        PythonError::clear();
        PythonObject drop = std::move(done);
      });
    });
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

PyObject *makeCapsule(PyObject *, PyObject *name) {
  return guarded([&] {
    static int target = 0;
    static std::map<std::string, std::string> names;
    const char *capsuleName = nullptr;
    if (name != Py_None)
      capsuleName = names.try_emplace(*PythonObject::text(name), *PythonObject::text(name))
                        .first->second.c_str();
    return Capsule(capsuleName, &target).pythonObject().pointerIncreasingReferenceCount();
  });
}

PyObject *nameMapping(PyObject *, PyObject *) {
  return guarded([&] {
    PyObject *dict = PyInterpreterState_GetDict(PyInterpreterState_Get());
    PyObject *mapping = dict ? PyDict_GetItemString(dict, moduleNameMappingKey) : nullptr;
    if (!mapping)
      return PythonObject::none().pointerIncreasingReferenceCount();
    return PyDict_Copy(mapping);
  });
}

PyObject *findModule(PyObject *, PyObject *name) {
  return guarded([&] {
    auto module = PythonModule::named(*PythonObject::text(name));
    return (module ? module->pythonObject() : PythonObject::none()).pointerIncreasingReferenceCount();
  });
}

// ---- records -------------------------------------------------------------

PyObject *ndarrayDescriptor(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("ndarray_descriptor()", args, kwargs);
    const std::string dtype = parser.parseMixed<std::string>("dtype");
    const auto shape = parser.parseMixed<std::vector<int64_t>>("shape");
    for (auto scalarType : TarselNumerics::allScalarTypes)
      if (TarselNumerics::name(scalarType) == dtype)
        return toPython(PythonNDArrayDescriptor{TarselRuntime::NDArrayDescriptor(scalarType, shape)})
            .pointerIncreasingReferenceCount();
    throw PythonError::value("unknown dtype " + dtype);
  });
}

PyObject *imageDescriptor(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("image_descriptor()", args, kwargs);
    const int64_t height = parser.parseMixed<int64_t>("height");
    const int64_t width = parser.parseMixed<int64_t>("width");
    const int64_t format = parser.parseMixed<int64_t>("pixel_format");
    const std::string backing = parser.parseMixed<std::string>("backing", std::string("heap"));
    const auto alignments =
        parser.parseMixed<std::vector<int64_t>>("row_alignments", std::vector<int64_t>());
    TarselRuntime::ImageDescriptor descriptor(height, width, static_cast<uint32_t>(format),
                                              TarselRuntime::imageBackingFromName(backing),
                                              alignments);
    return toPython(PythonImageDescriptor{descriptor}).pointerIncreasingReferenceCount();
  });
}

PyObject *logEvent(PyObject *, PyObject *json) {
  return guarded([&] {
    auto event = TarselCommon::LogEvent::decodeJSON(*PythonObject::text(json));
    return toPython(PythonLogEvent{event}).pointerIncreasingReferenceCount();
  });
}

TarselRuntime::Zulk::Program programFromBytes(const TarselTestSupport::BuiltFile &file) {
  const std::size_t size = file.bytes.size();
  auto *start = new std::byte[size];
  std::memcpy(start, file.bytes.data(), size);
  return TarselRuntime::Zulk::Program::fromBytes(
      start, start + size, std::nullopt, std::nullopt,
      [](TarselRuntime::SharedMutableBytes::Buffer buffer) { delete[] buffer.start; });
}

// function_descriptor(name, inputs, outputs, states): a function whose
// inputs are float32 [2, 3] arrays except one named "image" (480 high,
// 640 wide, 'BGRA'), whose outputs are int8 [4] arrays and whose states are
// float32 [8] arrays.
PyObject *functionDescriptor(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("function_descriptor()", args, kwargs);
    const std::string name = parser.parseMixed<std::string>("name");
    const auto inputs = parser.parseMixed<std::vector<std::string>>("inputs");
    const auto outputs = parser.parseMixed<std::vector<std::string>>("outputs");
    const auto states = parser.parseMixed<std::vector<std::string>>("states");
    using namespace TarselTestSupport;
    ProgramFileBuilder b;
    const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
    const uint32_t i8 = b.addScalarType(TarselNumerics::ScalarType::int8);
    const uint32_t inputType = b.addNDArrayType({.elementType = f32, .shape = {2, 3}});
    const uint32_t imageType = b.addImageType({.height = 480, .width = 640, .fourCC = 0x42475241});
    const uint32_t outputType = b.addNDArrayType({.elementType = i8, .shape = {4}});
    const uint32_t stateType = b.addNDArrayType({.elementType = f32, .shape = {8}});
    auto namesAttr = [&](const std::vector<std::string> &list) {
      std::vector<uint32_t> elements;
      for (const std::string &n : list)
        elements.push_back(b.addStringAttr(n));
      return b.addCompositeAttr(elements);
    };
    std::vector<uint32_t> inputTypes, resultTypes;
    std::vector<OutputIntent> intents;
    for (const std::string &n : inputs)
      inputTypes.push_back(n == "image" ? imageType : inputType);
    std::vector<std::string> resultNames;
    for (const std::string &n : outputs) {
      resultTypes.push_back(outputType);
      intents.push_back(OutputIntent::out);
      resultNames.push_back(n);
    }
    for (const std::string &n : states) {
      resultTypes.push_back(stateType);
      intents.push_back(OutputIntent::inout);
      resultNames.push_back(n);
    }
    const uint32_t symbol = b.addSymbol(
        {.name = name, .inputTypes = inputTypes, .resultTypes = resultTypes,
         .outputIntents = intents,
         .attributes = b.addDictionaryAttr({{"inputs", namesAttr(inputs)},
                                            {"outputs", namesAttr(resultNames)}})});
    b.addFunction({.symbol = symbol,
                   .regions = {RegionSpec{.operations = {OperationSpec::move(0, 1)}}}});
    auto program = programFromBytes(b.build());
    auto executable = TarselRuntime::Zulk::Executable::named(program, name);
    if (!executable)
      throw PythonError::runtime("no function " + name);
    return toPython(PythonInferenceFunctionDescriptor{TarselRuntime::InferenceFunctionDescriptor(*executable)})
        .pointerIncreasingReferenceCount();
  });
}

// ---- futures ---------------------------------------------------------------

void destroyFuture(PyObject *capsule) {
  delete static_cast<Future *>(PyCapsule_GetPointer(capsule, "test_future"));
}

// completer(value=None, error_type=None, message="", done=None): completes
// the future from a worker of the process-wide executor, then sets `done`.
PyObject *complete(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    Future future = *static_cast<Future *>(PyCapsule_GetPointer(self, "test_future"));
    ArgumentParser parser("complete()", args, kwargs);
    PythonObject value = parser.parseMixed("value", PythonObject::none());
    PythonObject errorType = parser.parseMixed("error_type", PythonObject::none());
    const std::string message = parser.parseMixed<std::string>("message", std::string());
    PythonObject done = parser.parseMixed("done", PythonObject::none());
    std::optional<PythonError> error;
    if (!errorType.isNone())
      error = PythonError(errorType.pointer(), message);
    TarselRuntime::post([future, value, error, done]() mutable {
      if (error)
        future.fail(*error);
      else
        future.fulfill(value);
      // The test may be over and the interpreter on its way out by now.
      withLiveInterpreter([&] {
        if (!done.isNone())
          if (auto set = done.attribute("set"))
            set->callAsFunction();
        PythonError::clear();
        // Drop every handle while the lock is held.
        Future dropFuture = std::move(future);
        PythonObject dropValue = std::move(value), dropDone = std::move(done);
      });

    });
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

PyMethodDef completeDefinition = methodWithKeywords("complete", &complete);

// native_future() -> (future, completer); needs a running loop.
PyObject *nativeFuture(PyObject *, PyObject *) {
  return guarded([&] {
    auto *future = new Future();
    PythonObject capsule = PythonObject::consuming(PyCapsule_New(future, "test_future", &destroyFuture));
    PyObject *completer = PyCFunction_NewEx(&completeDefinition, capsule.pointer(), nullptr);
    return PythonObject::tuple({future->object(), PythonObject::consuming(completer)})
        .pointerIncreasingReferenceCount();
  });
}

// assign(kind, value, target): converts `value` to the native kind and
// writes it into the existing object `target`.
PyObject *assign(PyObject *, PyObject *args) {
  return guarded([&] {
    auto items = *arrayOfObjects(PythonObject::retaining(args));
    const std::string kind = *items[0].text();
    const PythonObject &value = items[1], &target = items[2];
    auto convertedValue = [&]<class T>(T *) {
      auto native = fromPython<T>(value);
      if (!native)
        throw PythonError::type("assign() value does not convert");
      PythonConversion<T>::assign(*native, target);
    };
    if (kind == "Array<Int>")
      convertedValue(static_cast<std::vector<int64_t> *>(nullptr));
    else if (kind == "Dictionary<String, Int>")
      convertedValue(static_cast<std::map<std::string, int64_t> *>(nullptr));
    else if (kind == "Optional<Array<Int>>")
      convertedValue(static_cast<std::optional<std::vector<int64_t>> *>(nullptr));
    else if (kind == "CompileIdentifiers")
      convertedValue(static_cast<PythonCompileIdentifiers *>(nullptr));
    else
      throw PythonError::value("unknown kind " + kind);
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

// request_buffer(object, writable) -> length of the buffer obtained
PyObject *requestBuffer(PyObject *, PyObject *args) {
  PyObject *object = nullptr;
  int writable = 0;
  if (!PyArg_ParseTuple(args, "Op", &object, &writable))
    return nullptr;
  Py_buffer view;
  if (PyObject_GetBuffer(object, &view, writable ? PyBUF_WRITABLE : PyBUF_SIMPLE) != 0)
    return nullptr;
  PyObject *length = PyLong_FromSsize_t(view.len);
  PyBuffer_Release(&view);
  return length;
}


// ---- profilers and intermediate loggers on workers ---------------------------

/// Calls `finished(error text or None)` on the worker, holding the lock, and
/// drops the handle there.
void reportFinished(PythonObject &finished, const std::optional<std::string> &failure) {
  withLiveInterpreter([&] {
    finished.callAsFunction({failure ? PythonObject(*failure) : PythonObject::none()});
    PythonError::print();
    PythonObject drop = std::move(finished);
  });
}

// run_profiled_function(profiler, finished): on a worker, loads and runs a
// function "main" (uint64 -> uint64, one move) with the profiler, which
// reports the load and execute phases as intervals, then reports one
// single runtime event ("Hook Event", interval(duration: 42), ids (3, none)).
PyObject *runProfiledFunction(PyObject *, PyObject *args) {
  return guarded([&] {
    auto items = *arrayOfObjects(PythonObject::retaining(args));
    if (items.size() != 2)
      throw PythonError::type("run_profiled_function() takes two arguments");
    auto profiler = fromPython<PythonProfiler>(items[0]);
    if (!profiler)
      throw PythonError::type("run_profiled_function() needs a Profiler");
    using namespace TarselTestSupport;
    ProgramFileBuilder b;
    const uint32_t u64 = b.addScalarType(TarselNumerics::ScalarType::uint64);
    const uint32_t main = b.addSymbol({.name = "main", .inputTypes = {u64}, .resultTypes = {u64},
                                       .outputIntents = {OutputIntent::return_}});
    b.addFunction({.symbol = main, .regions = {RegionSpec{.operations = {OperationSpec::move(0, 1)}}}});
    auto program = std::make_shared<TarselRuntime::Zulk::Program>(programFromBytes(b.build()));
    TarselRuntime::post([inner = profiler->inner, program, finished = items[1]]() mutable {
      std::optional<std::string> failure;
      try {
        using namespace TarselRuntime;
        auto descriptor = Zulk::Executable::named(*program, "main");
        if (!descriptor)
          throw std::runtime_error("no function main");
        auto executable = Executable::make(*descriptor, {}, inner);
        auto table = buildCallTable(*descriptor, {}, [](const Kernel::ResolutionContext &) {
                       return std::optional<Kernel::Binding>();
                     }).callTable;
        ExecutableState state(table, executable);
        Scalar input(ScalarType::uint64, std::nullopt);
        input.rawStorage = 5;
        state.inferValueRegisters()[0] = Operand(input);
        executable->runInferValue(state, TarselCommon::ActivityIdentifier::noActivity(), true);
        inner.report(TarselCommon::LogEventKind::runtime, [](uint64_t timestamp) {
          return TarselCommon::LogEvent(timestamp, "Hook Event", TarselCommon::LogEventPhase::inference,
                                        TarselCommon::CompileIdentifiers(3, PythonCompileIdentifiers::noDelegate),
                                        TarselCommon::LogEventData::interval(42),
                                        TarselCommon::ActivityIdentifier::noActivity(), {});
        });
      } catch (const std::exception &error) {
        failure = error.what();
      }
      reportFinished(finished, failure);
    });
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

// log_kernel_operands(logger, zulk_id, finished): on a worker, shows the
// logger the inputs of operation `zulk_id` (0: float32 [2, 3] 1..6, 1: an
// image, 2: uint8 [3] 7, 8, 9), then reuses the float buffer for new values
// (-1..-6, as the runtime does with its pooled buffers) and shows output 0.
PyObject *logKernelOperands(PyObject *, PyObject *args) {
  return guarded([&] {
    auto items = *arrayOfObjects(PythonObject::retaining(args));
    if (items.size() != 3)
      throw PythonError::type("log_kernel_operands() takes three arguments");
    auto logger = fromPython<PythonIntermediateLogger>(items[0]);
    auto zulkId = fromPython<int64_t>(items[1]);
    if (!logger || !zulkId || *zulkId < 0)
      throw PythonError::type("log_kernel_operands() needs an IntermediateLogger and an id");
    TarselRuntime::post([inner = logger->inner, id = static_cast<uint64_t>(*zulkId),
                         finished = items[2]]() mutable {
      std::optional<std::string> failure;
      try {
        using namespace TarselRuntime;
        const float firstValues[] = {1, 2, 3, 4, 5, 6};
        NDArray first = NDArray::fromScalars<float>(firstValues, DimensionArray(std::vector<int64_t>{2, 3}));
        const uint8_t secondValues[] = {7, 8, 9};
        NDArray second = NDArray::fromScalars<uint8_t>(secondValues, DimensionArray(std::vector<int64_t>{3}));
        SharedNDArray buffer(first.storage(), first.layout());
        SharedNDArray bytes(second.storage(), second.layout());
        std::vector<Register> registers{Operand(UnsafeNDArrayReference{buffer}),
                                        Operand(PixelBuffer::create(2, 2, 32)),
                                        Operand(UnsafeNDArrayReference{bytes})};
        const std::vector<uint32_t> inputs{0, 1, 2}, outputs{0};
        TarselRuntime::logKernelOperands(inner, registers, inputs, id, Intermediate::Kind::input);
        const float reused[] = {-1, -2, -3, -4, -5, -6};
        std::memcpy(buffer.mutableRawView()._start(), reused, sizeof reused);
        TarselRuntime::logKernelOperands(inner, registers, outputs, id, Intermediate::Kind::output);
      } catch (const std::exception &error) {
        failure = error.what();
      }
      reportFinished(finished, failure);
    });
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

// report_event_here(profiler, pending): reports one single runtime event on
// the calling thread, which holds the lock; with a `pending` text, a
// RuntimeError of that text is pending during the report and is raised
// afterwards.
PyObject *reportEventHere(PyObject *, PyObject *args) {
  auto items = *arrayOfObjects(PythonObject::retaining(args));
  auto profiler = items.size() == 2 ? fromPython<PythonProfiler>(items[0]) : std::nullopt;
  if (!profiler) {
    PyErr_SetString(PyExc_TypeError, "report_event_here() needs a Profiler and a text or None");
    return nullptr;
  }
  std::optional<std::string> pending = items[1].text();
  if (pending)
    PyErr_SetString(PyExc_RuntimeError, pending->c_str());
  profiler->inner.report(TarselCommon::LogEventKind::runtime, [](uint64_t timestamp) {
    return TarselCommon::LogEvent(timestamp, "Here Event", TarselCommon::LogEventPhase::inference,
                                  TarselCommon::CompileIdentifiers(2, PythonCompileIdentifiers::noDelegate),
                                  TarselCommon::LogEventData::interval(1),
                                  TarselCommon::ActivityIdentifier::noActivity(), {});
  });
  if (PyErr_Occurred())
    return nullptr;
  return PythonObject::none().pointerIncreasingReferenceCount();
}

/// Writes a built program file to `path`; a failure is an OSError.
void writeBuiltFile(const std::string &path, const TarselTestSupport::BuiltFile &file) {
  std::FILE *out = std::fopen(path.c_str(), "wb");
  if (!out)
    throw PythonError::os("cannot open " + path);
  const bool written = std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) == file.bytes.size();
  if (std::fclose(out) != 0 || !written)
    throw PythonError::os("cannot write " + path);
}

// write_example_program(path): writes the example program (function
// `main`: float32 [2, 3] `x` cast to float16 `y`, state `s` keeps `x`).
PyObject *writeExampleProgram(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("write_example_program()", args, kwargs);
    const std::string path = parser.parseMixed<std::string>("path");
    const TarselTestSupport::BuiltFile file = TarselExamples::buildExampleProgram();
    writeBuiltFile(path, file);
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

// time_native_runs(path, count) -> seconds: the wall time of `count` calls
// of InferenceFunction::run of the function `main` of the program at `path`
// from C++ (float32 [2, 3] input `x` and state `s`, as in the example
// program), after one call that is not timed. For the benchmark scripts.
PyObject *timeNativeRuns(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("time_native_runs()", args, kwargs);
    const std::string path = parser.parseMixed<std::string>("path");
    const int64_t count = parser.parseMixed<int64_t>("count");
    using namespace TarselRuntime;
    std::chrono::duration<double> elapsed{};
    std::exception_ptr failure;
    Py_BEGIN_ALLOW_THREADS
    try {
      const InferenceFunction function = AIModel(path).loadFunction("main").value();
      NDArray x(DimensionArray{2, 3}, ScalarType::float32), s(DimensionArray{2, 3}, ScalarType::float32);
      InferenceFunctionInputs inputs;
      inputs.insert(x.rawView(), "x");
      auto runOnce = [&] {
        InferenceFunctionMutableViews states;
        states.insert(s.mutableRawView(), "s");
        return function.run(inputs, std::move(states));
      };
      (void)runOnce();
      const auto start = std::chrono::steady_clock::now();
      for (int64_t i = 0; i < count; ++i)
        (void)runOnce();
      elapsed = std::chrono::steady_clock::now() - start;
    } catch (...) {
      failure = std::current_exception();
    }
    Py_END_ALLOW_THREADS
    if (failure)
      throw pythonErrorOf(failure);
    return PythonObject(elapsed.count()).pointerIncreasingReferenceCount();
  });
}

/// The scalar type named `name`; ValueError for an unknown name.
TarselNumerics::ScalarType scalarTypeNamed(const std::string &name) {
  for (auto scalarType : TarselNumerics::allScalarTypes)
    if (TarselNumerics::name(scalarType) == name)
      return scalarType;
  throw PythonError::value("unknown dtype " + name);
}

// write_cast_program(path, input_dtype, output_dtype, shape,
// output_alignments=[]): writes a program whose function `main` casts its
// input `x` to its output `y` (of the given alignments) with the built-in
// `tarsel.cast` kernel.
PyObject *writeCastProgram(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("write_cast_program()", args, kwargs);
    const std::string path = parser.parseMixed<std::string>("path");
    const auto from = scalarTypeNamed(parser.parseMixed<std::string>("input_dtype"));
    const auto to = scalarTypeNamed(parser.parseMixed<std::string>("output_dtype"));
    const auto shape = parser.parseMixed<std::vector<int64_t>>("shape");
    const auto alignments =
        parser.parseMixed<std::vector<int64_t>>("output_alignments", std::vector<int64_t>());
    using namespace TarselTestSupport;
    ProgramFileBuilder b;
    const uint32_t input = b.addNDArrayType({.elementType = b.addScalarType(from), .shape = shape});
    const uint32_t output = b.addNDArrayType({.elementType = b.addScalarType(to),
                                              .shape = shape,
                                              .alignments = std::vector<int32_t>(alignments.begin(), alignments.end())});
    const uint32_t cast = b.addSymbol({.kind = SymbolKind::kernel,
                                       .name = "_MVtarsel.cast",
                                       .inputTypes = {input},
                                       .resultTypes = {output},
                                       .outputIntents = {OutputIntent::return_}});
    auto names = [&](const char *name) { return b.addCompositeAttr({b.addStringAttr(name)}); };
    const uint32_t main = b.addSymbol({.name = "main",
                                       .inputTypes = {input},
                                       .resultTypes = {output},
                                       .outputIntents = {OutputIntent::out},
                                       .attributes = b.addDictionaryAttr(
                                           {{"inputs", names("x")}, {"outputs", names("y")}})});
    b.addFunction({.symbol = main, .regions = {{.operations = {OperationSpec::call(cast, {0}, {1})}}}});
    const BuiltFile file = b.build();
    writeBuiltFile(path, file);
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

// run_with_declared_layouts(path, inputs) -> {name: (array, storage)}: runs
// the function `main` of the program at `path` once, letting the runtime
// allocate the outputs with the layouts their types declare (alignments
// honoured, unlike calls from Python, which ask for dense outputs). Each
// output comes back as an _NDArray and as a dense uint8 _NDArray over every
// byte of its storage, padding included.
PyObject *runWithDeclaredLayouts(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("run_with_declared_layouts()", args, kwargs);
    const std::string path = parser.parseMixed<std::string>("path");
    const auto inputs = parser.parseMixed<std::map<std::string, PythonNDArray>>("inputs");
    using namespace TarselRuntime;
    const AIModel model(path);
    std::optional<InferenceFunctionState> state = model.loadFunctionState("main");
    if (!state)
      throw PythonError::runtime("no function main");
    InferenceFunctionInputs named;
    for (const auto &[name, array] : inputs)
      named.insert(array.inner->ndArray, name);
    InferenceFunctionState::CallResult result =
        state->bindAndRun(named, {}, {},
                          InferenceOptions{.requireContiguousRuntimeAllocatedNDArrays = false,
                                           .forbidImplicitCopies = false,
                                           .forbidImplicitIOAllocations = false,
                                           .ndArrayPool = NDArrayPool::make()},
                          nullptr);
    PythonDictionary outputs;
    for (auto &[name, operand] : result.outputs) {
      std::optional<SharedNDArray> array = InferenceValue::fromOperand(std::move(operand)).sharedNDArray();
      if (!array)
        throw PythonError::runtime("output " + name + " is no array");
      const NDArraySharedStorage &storage = array->storage();
      const NDArray bytes(NDArrayLayout(ScalarType::uint8, DimensionArray(std::vector<int64_t>{
                                                               storage.availableByteCount()})),
                          storage);
      auto wrap = [](NDArray value) {
        return toPython(PythonNDArray{std::make_shared<TarselPython::NDArrayWrapper>(std::move(value))});
      };
      outputs.set(name, PythonObject::tuple({wrap(array->unsafeCoW()), wrap(bytes)}));
    }
    return outputs.pythonObject().pointerIncreasingReferenceCount();
  });
}

// asset_summary(json): an AIModelAssetSummary from a JSON object with
// "version" ("major.minor" or absent), "functions" ([{"name", "inputs",
// "states", "outputs"}], values as [name, type] pairs), "storage" and
// "operations" ([name, count] pairs) and "compute" (names).
TarselAsset::Summary summaryFromJSON(const llvm::json::Object &object) {
  TarselAsset::Summary summary;
  auto array = [&](llvm::StringRef key) {
    const llvm::json::Array *found = object.getArray(key);
    return found ? *found : llvm::json::Array();
  };
  auto text = [](const llvm::json::Value &value) { return value.getAsString().value_or("").str(); };
  auto counted = [&](const llvm::json::Value &value) {
    const llvm::json::Array &pair = *value.getAsArray();
    return std::pair<std::string, int64_t>(text(pair[0]), pair[1].getAsInteger().value_or(0));
  };
  if (auto version = object.getString("version"))
    summary.compatibilityVersion = TarselAsset::CompatibilityVersion::fromText(*version);
  for (const llvm::json::Value &functionValue : array("functions")) {
    const llvm::json::Object &function = *functionValue.getAsObject();
    auto values = [&](llvm::StringRef key) {
      std::vector<TarselAsset::ValueDescriptor> descriptors;
      if (const llvm::json::Array *list = function.getArray(key))
        for (const llvm::json::Value &value : *list) {
          auto [name, type] = std::pair(text((*value.getAsArray())[0]), text((*value.getAsArray())[1]));
          descriptors.push_back({name, type, ""});
        }
      return descriptors;
    };
    summary.functions.push_back({function.getString("name").value_or("").str(), values("inputs"),
                                 values("states"), values("outputs")});
  }
  for (const llvm::json::Value &value : array("storage")) {
    auto [name, count] = counted(value);
    summary.storageTypes.push_back({name, count});
  }
  for (const llvm::json::Value &value : array("compute"))
    summary.computeTypes.push_back(text(value));
  for (const llvm::json::Value &value : array("operations")) {
    auto [name, count] = counted(value);
    summary.operationDistribution.push_back({name, count});
  }
  return summary;
}

PyObject *assetSummary(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("asset_summary()", args, kwargs);
    const std::string json = parser.parseMixed<std::string>("json");
    llvm::Expected<llvm::json::Value> value = llvm::json::parse(json);
    if (!value) {
      llvm::consumeError(value.takeError());
      throw PythonError::value("asset_summary() needs JSON");
    }
    return toPython(PythonAIModelAssetSummary{summaryFromJSON(*value->getAsObject())})
        .pointerIncreasingReferenceCount();
  });
}

// install_program_metadata_reader(json, dialect_version=20260409): makes
// the compiler's program-metadata reader report the summary described as
// for asset_summary (any bytes read give it) with the given dialect
// version; json None removes the stand-in and reading fails again; json ""
// puts the real reader back.
struct StandInProgramMetadata {
  TarselAsset::Summary summary;
  int64_t dialectVersion = 0;
  bool readable = true;
};
StandInProgramMetadata standIn;
quibc_function_table_t standInTable;

const std::vector<TarselAsset::ValueDescriptor> &standInValues(uint64_t graph, int kind) {
  const TarselAsset::FunctionDescriptor &function = standIn.summary.functions.at(graph);
  return kind == 0 ? function.inputs : kind == 1 ? function.states : function.outputs;
}
template <int Kind> uint32_t standInCount(quibc_program_metadata_t, uint64_t graph) {
  return static_cast<uint32_t>(standInValues(graph, Kind).size());
}
template <int Kind, bool Type>
void standInValueText(quibc_program_metadata_t, uint64_t graph, uint64_t index, void *context,
                      quibc_string_callback_t callback) {
  const TarselAsset::ValueDescriptor &value = standInValues(graph, Kind).at(index);
  const std::string &text = Type ? value.typeName : value.name;
  callback(context, text.data(), text.size());
}

void installStandInTable() {
  standInTable = TarselCompiler::functionTable();
  standInTable.program_metadata_create = [] { return reinterpret_cast<quibc_program_metadata_t>(&standIn); };
  standInTable.program_metadata_destroy = [](quibc_program_metadata_t) {};
  standInTable.read_program_metadata = [](quibc_context_t, quibc_bytecode_blob_t *, quibc_program_metadata_t) {
    return standIn.readable;
  };
  standInTable.read_detailed_program_metadata = standInTable.read_program_metadata;
  standInTable.get_version = [](quibc_program_metadata_t) { return standIn.dialectVersion; };
  standInTable.get_graph_count = [](quibc_program_metadata_t) {
    return static_cast<uint32_t>(standIn.summary.functions.size());
  };
  standInTable.get_name = [](quibc_program_metadata_t, uint64_t graph, void *context, quibc_string_callback_t callback) {
    const std::string &name = standIn.summary.functions.at(graph).name;
    callback(context, name.data(), name.size());
  };
  standInTable.get_input_count = &standInCount<0>;
  standInTable.get_input_name = &standInValueText<0, false>;
  standInTable.get_input_type = &standInValueText<0, true>;
  standInTable.get_state_count = &standInCount<1>;
  standInTable.get_state_name = &standInValueText<1, false>;
  standInTable.get_state_type = &standInValueText<1, true>;
  standInTable.get_output_count = &standInCount<2>;
  standInTable.get_output_name = &standInValueText<2, false>;
  standInTable.get_output_type = &standInValueText<2, true>;
  standInTable.get_storage_type_count = [](quibc_program_metadata_t) {
    return static_cast<uint32_t>(standIn.summary.storageTypes.size());
  };
  standInTable.get_storage_type = [](quibc_program_metadata_t, uint64_t index, void *context,
                                     quibc_counted_string_callback_t callback) {
    const auto &entry = standIn.summary.storageTypes.at(index);
    callback(context, entry.typeName.data(), entry.typeName.size(), entry.count);
  };
  standInTable.get_compute_type_count = [](quibc_program_metadata_t) {
    return static_cast<uint32_t>(standIn.summary.computeTypes.size());
  };
  standInTable.get_compute_type = [](quibc_program_metadata_t, uint64_t index, void *context,
                                     quibc_string_callback_t callback) {
    const std::string &name = standIn.summary.computeTypes.at(index);
    callback(context, name.data(), name.size());
  };
  standInTable.get_operation_count = [](quibc_program_metadata_t) {
    return static_cast<uint32_t>(standIn.summary.operationDistribution.size());
  };
  standInTable.get_operation = [](quibc_program_metadata_t, uint64_t index, void *context,
                                  quibc_counted_string_callback_t callback) {
    const auto &entry = standIn.summary.operationDistribution.at(index);
    callback(context, entry.operationName.data(), entry.operationName.size(), entry.count);
  };
  TarselCompiler::replaceFunctionTable(&standInTable);
}

PyObject *installProgramMetadataReader(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("install_program_metadata_reader()", args, kwargs);
    const std::optional<std::string> json = parser.parseMixed<std::optional<std::string>>("json", std::nullopt);
    const int64_t dialectVersion = parser.parseMixed<int64_t>("dialect_version", 20260409);
    if (json && json->empty()) {
      TarselCompiler::replaceFunctionTable(nullptr);
      Py_RETURN_NONE;
    }
    TarselCompiler::replaceFunctionTable(nullptr);
    standIn = StandInProgramMetadata{};
    standIn.dialectVersion = dialectVersion;
    standIn.readable = json.has_value();
    if (json) {
      llvm::Expected<llvm::json::Value> value = llvm::json::parse(*json);
      if (!value) {
        llvm::consumeError(value.takeError());
        throw PythonError::value("install_program_metadata_reader() needs JSON");
      }
      standIn.summary = summaryFromJSON(*value->getAsObject());
    }
    installStandInTable();
    Py_RETURN_NONE;
  });
}

PyMethodDef methods[] = {
    {"request_buffer", &requestBuffer, METH_VARARGS, nullptr},
    {"assign", &assign, METH_VARARGS, nullptr},
    methodWithKeywords("convert", &convert),
    methodWithKeywords("parse", &parse),
    {"fetch_error", &fetchError, METH_O, nullptr},
    {"error_matches", &errorMatches, METH_VARARGS, nullptr},
    {"raise_error", &raiseError, METH_VARARGS, nullptr},
    {"describe", &describe, METH_O, nullptr},
    {"attribute", &attribute, METH_VARARGS, nullptr},
    {"release_on_worker", &releaseOnWorker, METH_VARARGS, nullptr},
    {"make_capsule", &makeCapsule, METH_O, nullptr},
    {"name_mapping", &nameMapping, METH_NOARGS, nullptr},
    {"find_module", &findModule, METH_O, nullptr},
    methodWithKeywords("ndarray_descriptor", &ndarrayDescriptor),
    methodWithKeywords("image_descriptor", &imageDescriptor),
    {"log_event", &logEvent, METH_O, nullptr},
    methodWithKeywords("function_descriptor", &functionDescriptor),
    methodWithKeywords("asset_summary", &assetSummary),
    methodWithKeywords("install_program_metadata_reader", &installProgramMetadataReader),
    {"native_future", &nativeFuture, METH_NOARGS, nullptr},
    {"run_profiled_function", &runProfiledFunction, METH_VARARGS, nullptr},
    {"log_kernel_operands", &logKernelOperands, METH_VARARGS, nullptr},
    {"report_event_here", &reportEventHere, METH_VARARGS, nullptr},
    methodWithKeywords("write_example_program", &writeExampleProgram),
    methodWithKeywords("time_native_runs", &timeNativeRuns),
    methodWithKeywords("write_cast_program", &writeCastProgram),
    methodWithKeywords("run_with_declared_layouts", &runWithDeclaredLayouts),
    {nullptr, nullptr, 0, nullptr}};

PyModuleDef moduleDefinition = {PyModuleDef_HEAD_INIT, "_tarsel_test_hooks", nullptr, -1, methods,
                                nullptr, nullptr, nullptr, nullptr};

} // namespace

extern "C" PyMODINIT_FUNC PyInit__tarsel_test_hooks() { return PyModule_Create(&moduleDefinition); }
