#pragma once
// Extension modules for CPython's multi-phase initialisation: a
// ModuleDefinition becomes a heap PyModuleDef whose one execution step gives
// each module object its ModuleState (cleanup callbacks and the types the
// module created) and a user word, runs the module's initializer and records
// the name the module was imported under. PythonModule is the handle on a
// module object.

#include "PythonBridge/PythonObject.h"
#include "PythonBridge/PythonType.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace PythonBridge {

/// The interpreter-dictionary key of the definition-name to import-name map.
inline constexpr const char *moduleNameMappingKey = "_quorv_python_name_mapping";

class ModuleDefinition {
public:
  using Initializer = void (*)(PyObject *module);

  ModuleDefinition(const char *name, const char *documentation, std::vector<PyMethodDef> methods,
                   Initializer initializer)
      : name(name), documentation(documentation), methods(std::move(methods)),
        initializer(initializer) {}

  /// A new heap definition, handed to PyModuleDef_Init.
  PyObject *create() const;

  const char *name;
  const char *documentation;
  std::vector<PyMethodDef> methods;
  Initializer initializer;
};

/// Word 0 of a module's state.
class ModuleState {
public:
  using Destructor = std::function<void(PyObject *module)>;
  std::vector<Destructor> destructors;
  /// The type objects the module created, by short name. Native code finds
  /// its types here, never through the module's namespace, which Python code
  /// may change.
  std::map<std::string, PythonObject> types;
};

class PythonModule {
public:
  explicit PythonModule(PythonObject object) : object_(std::move(object)) {}

  /// A loaded module: from sys.modules, else through the name mapping.
  static std::optional<PythonModule> named(std::string_view name);

  const PythonObject &pythonObject() const { return object_; }
  PyObject *pointer() const { return object_.pointer(); }
  std::string name() const;

  /// The state of a module made by ModuleDefinition::create; null for any
  /// other object.
  ModuleState *state() const;
  /// User word 1 of the state.
  void **userWord() const;

  /// A type in the module's namespace (none when absent or not a type).
  std::optional<PythonType> type(std::string_view named) const;
  /// A type this module created and registered.
  std::optional<PythonType> registeredType(std::string_view named) const;

  /// Adds a ready type under its short name and records it in the state.
  void addType(const PythonType &type) const;
  PythonType addType(const PythonType::Definition &definition) const;
  void addDestructor(ModuleState::Destructor destructor) const;

private:
  PythonObject object_;
};

} // namespace PythonBridge
