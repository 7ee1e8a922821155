#include "_tarsel_runtime/AIModelAsset.h"

#include "_tarsel_runtime/AIModel.h"
#include "_tarsel_runtime/AIModelAssetMetadata.h"
#include "_tarsel_runtime/AIModelAssetSummary.h"

#include "PythonBridge/InterpreterGate.h"

#include <utility>

namespace TarselPython {

using namespace PythonBridge;
using TarselAsset::AIModelAsset;

std::string PythonAIModelAsset::description() const { return "AIModelAsset(path: " + inner.url() + ")"; }

namespace {

/// The dialect versions of the operating-system versions the compiler knows.
constexpr std::pair<const char *, int64_t> dialectVersions[] = {{"v27", 20260409}};

const AIModelAsset &assetOf(PyObject *self) { return requireWrapper<PythonAIModelAsset>(self)->wrapped.inner; }

/// `pathlib.Path(text)`, or the plain str when Path cannot be had or called.
PythonObject pathObject(const std::string &text) {
  PythonObject textObject(text);
  PyObject *module = PyImport_ImportModule("pathlib");
  if (!module) {
    PyErr_Clear();
    return textObject;
  }
  PythonObject owner = PythonObject::consuming(module);
  PyObject *pathType = PyObject_GetAttrString(module, "Path");
  if (!pathType) {
    PyErr_Clear();
    return textObject;
  }
  PythonObject typeOwner = PythonObject::consuming(pathType);
  PyObject *path = PyObject_CallOneArg(pathType, textObject.pointer());
  if (!path) {
    PyErr_Clear();
    return textObject;
  }
  return PythonObject::consuming(path);
}

int initialize(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guardedStatus([&] {
    ArgumentParser parser("init()", args, kwargs);
    std::string path = pathArgument(parser.parseMixed("path"));
    AIModelAsset asset = withoutGIL([&] { return AIModelAsset::contentsOf(std::move(path)); });
    initializeBox(self, PythonAIModelAsset{std::move(asset)});
    return 0;
  });
}

PyObject *getMetadata(PyObject *self, void *) {
  return guarded([&] {
    return toPython(PythonAIModelAssetMetadata{assetOf(self).metadata()}).pointerIncreasingReferenceCount();
  });
}

template <std::string (*URL)(const AIModelAsset &)> PyObject *getPath(PyObject *self, void *) {
  return guarded([&] { return pathObject(URL(assetOf(self))).pointerIncreasingReferenceCount(); });
}
std::string packageURL(const AIModelAsset &asset) { return asset.url(); }
std::string bytecodeURL(const AIModelAsset &asset) { return asset.programBytecodeURL(); }
std::string hashURL(const AIModelAsset &asset) { return asset.programHashURL(); }

PyObject *summary(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guarded([&]() -> PyObject * {
    // A copy: another thread may replace the boxed value while the lock is
    // released.
    const AIModelAsset asset = assetOf(self);
    ArgumentParser parser("summary()", args, kwargs);
    const bool includingStatistics = parser.parseMixed<bool>("include_statistics");
    std::optional<TarselAsset::Summary> result =
        withoutGIL([&] { return asset.summary(includingStatistics); });
    if (!result)
      Py_RETURN_NONE;
    return toPython(PythonAIModelAssetSummary{std::move(*result)}).pointerIncreasingReferenceCount();
  });
}

/// Extra arguments are accepted and ignored.
PyObject *removeDerivedArtifacts(PyObject *self, PyObject *, PyObject *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonAIModelAsset>(self);
    AIModelAsset asset = wrapper->wrapped.inner;
    withoutGIL([&] { asset.removeDerivedArtifacts(); });
    wrapper->wrapped.inner = std::move(asset);
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

PyObject *updateMetadata(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonAIModelAsset>(self);
    ArgumentParser parser("update_metadata()", args, kwargs);
    const PythonObject updates = parser.parseMixed("updates");
    PythonObject metadataObject = toPython(PythonAIModelAssetMetadata{wrapper->wrapped.inner.metadata()});
    PyObject *result = PyObject_CallOneArg(updates.pointer(), metadataObject.pointer());
    if (!result) {
      if (std::optional<PythonError> error = PythonError::fetch())
        throw *error;
      throw PythonError::runtime("An unknown Python error occurred");
    }
    Py_DECREF(result);
    std::optional<PythonAIModelAssetMetadata> updated =
        fromPython<PythonAIModelAssetMetadata>(metadataObject);
    if (!updated)
      throw PythonError::runtime("Failed to extract updated metadata after callback");
    AIModelAsset asset = wrapper->wrapped.inner;
    withoutGIL([&] {
      asset.updateMetadata([&](TarselAsset::AIModelAssetMetadata &metadata) { metadata = updated->inner; });
    });
    wrapper->wrapped.inner = std::move(asset);
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

PyObject *isValid(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("is_valid()", args, kwargs);
    const std::string path = pathArgument(parser.parseMixed("path"));
    const bool valid = withoutGIL([&] { return AIModelAsset::isValid(path); });
    return toPython(valid).pointerIncreasingReferenceCount();
  });
}

PyObject *dialectVersionForOS(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("_dialect_version_for_os()", args, kwargs);
    const std::string os = parser.parseMixed<std::string>("os");
    for (const auto &[name, version] : dialectVersions)
      if (os == name)
        return PythonObject(version).pointerIncreasingReferenceCount();
    throw PythonError::runtime("Unrecognized OS version " + os);
  });
}

PyObject *create(PyObject *, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    ArgumentParser parser("_create()", args, kwargs);
    std::string path = pathArgument(parser.parseMixed("path"));
    PythonAIModelAssetMetadata metadata = parser.parseMixed<PythonAIModelAssetMetadata>("metadata");
    AIModelAsset asset =
        withoutGIL([&] { return AIModelAsset::create(std::move(path), std::move(metadata.inner)); });
    return toPython(PythonAIModelAsset{std::move(asset)}).pointerIncreasingReferenceCount();
  });
}

} // namespace

PythonType::Definition aiModelAssetTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonAIModelAsset::pythonTypeName));
  definition.setSlot(SlotKey::init, &initialize);
  definition.setGetSet({getterRecord("metadata", &getMetadata), getterRecord("path", &getPath<&packageURL>),
                        getterRecord("_program_bytecode_path", &getPath<&bytecodeURL>),
                        getterRecord("_program_hash_path", &getPath<&hashURL>)});
  definition.methods = {methodWithKeywords("summary", &summary),
                        methodWithKeywords("remove_derived_artifacts", &removeDerivedArtifacts),
                        methodWithKeywords("update_metadata", &updateMetadata),
                        staticMethodWithKeywords("is_valid", &isValid),
                        staticMethodWithKeywords("_dialect_version_for_os", &dialectVersionForOS),
                        staticMethodWithKeywords("_create", &create)};
  return definition;
}

} // namespace TarselPython
