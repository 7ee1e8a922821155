// The entry point of the extension module `_tarsel_runtime`: the module
// definition handed to CPython and the initializer that fills the module's
// state and adds its types.

#include "_tarsel_runtime/ModuleTypes.h"
#include "_tarsel_runtime/RuntimeErrors.h"

#include "PythonBridge/PythonModule.h"

namespace TarselPython {

using namespace PythonBridge;

namespace {

/// The value kept in the module's user word: names the module itself.
struct ModuleRecord {
  std::string description() const { return moduleName; }
};

void initializeModule(PyObject *moduleObject) {
  if (!moduleObject)
    fatalError("Module initializer called without a module.");
  PythonModule module(PythonObject::retaining(moduleObject));
  if (!module.state())
    fatalError("Module has no state.");
  void **userWord = module.userWord();
  *userWord = new std::shared_ptr<AnyWrapper>(std::make_shared<Wrapper<ModuleRecord>>(ModuleRecord{}));
  module.addDestructor([userWord](PyObject *) {
    delete static_cast<std::shared_ptr<AnyWrapper> *>(*userWord);
    *userWord = nullptr;
  });
  installRuntimeErrorTranslation();
  for (const PythonType::Definition &definition : moduleTypeDefinitions())
    module.addType(definition);
}

} // namespace

std::vector<PythonType::Definition> moduleTypeDefinitions() {
  // The order is fixed; the asset types come first.
  return {
      aiModelAssetTypeDefinition(),
      aiModelAssetMetadataTypeDefinition(),
      aiModelAssetSummaryTypeDefinition(),
      aiModelTypeDefinition(),
      inferenceFunctionTypeDefinition(),
      ndArrayTypeDefinition(),
      inferenceFunctionDescriptorTypeDefinition(),
      imageDescriptorTypeDefinition(),
      ndArrayDescriptorTypeDefinition(),
      compileIdentifiersTypeDefinition(),
      intermediateLoggerTypeDefinition(),
      logEventTypeDefinition(),
      profilerTypeDefinition(),
  };
}

} // namespace TarselPython

extern "C" PyMODINIT_FUNC PyInit__tarsel_runtime() {
  return PythonBridge::ModuleDefinition(TarselPython::moduleName, nullptr, {},
                                        &TarselPython::initializeModule)
      .create();
}
