#include "PythonBridge/PythonModule.h"

#include "PythonBridge/PythonError.h"

#include <cstdlib>
#include <cstring>

namespace PythonBridge {

namespace {

struct StateWords {
  ModuleState *state;
  void *user;
};
static_assert(sizeof(StateWords) == 16);

PyObject *nameMapping(bool create) {
  PyObject *interpreterDict = PyInterpreterState_GetDict(PyInterpreterState_Get());
  if (!interpreterDict || !PyDict_Check(interpreterDict))
    return nullptr;
  PyObject *mapping = PyDict_GetItemString(interpreterDict, moduleNameMappingKey);
  if (mapping && PyDict_Check(mapping))
    return mapping;
  if (!create)
    return nullptr;
  PyObject *fresh = PyDict_New();
  if (!fresh)
    fatalError("Failed to create a Python dict.");
  PyDict_SetItemString(interpreterDict, moduleNameMappingKey, fresh);
  Py_DecRef(fresh);
  return fresh;
}

int moduleExec(PyObject *module) {
  PyModuleDef *definition = PyModule_GetDef(module);
  ModuleDefinition::Initializer initializer = nullptr;
  for (PyModuleDef_Slot *slot = definition->m_slots; slot; ++slot) {
    if (slot->slot == 0) {
      // The terminator's value carries the initializer; it runs once.
      initializer = reinterpret_cast<ModuleDefinition::Initializer>(slot->value);
      slot->value = nullptr;
      break;
    }
  }
  auto *words = static_cast<StateWords *>(PyModule_GetState(module));
  words->state = new ModuleState();
  words->user = nullptr;
  if (initializer)
    initializer(module);
  if (PyObject *mapping = nameMapping(true)) {
    PyObject *actualName = PyModule_GetNameObject(module);
    if (actualName) {
      PyDict_SetItemString(mapping, definition->m_name, actualName);
      Py_DecRef(actualName);
    } else {
      PyErr_Clear();
    }
  }
  return 0;
}

int moduleTraverse(PyObject *module, visitproc visit, void *arg) {
  auto *words = static_cast<StateWords *>(PyModule_GetState(module));
  if (words && words->state)
    for (auto &[name, type] : words->state->types)
      Py_VISIT(type.pointer());
  return 0;
}

int moduleClear(PyObject *module) {
  auto *words = static_cast<StateWords *>(PyModule_GetState(module));
  if (words && words->state)
    words->state->types.clear();
  return 0;
}

void moduleFree(void *object) {
  auto *module = static_cast<PyObject *>(object);
  PyModuleDef *definition = PyModule_GetDef(module);
  if (PyObject *mapping = nameMapping(false)) {
    if (PyDict_DelItemString(mapping, definition->m_name) != 0)
      PyErr_Clear();
  }
  auto *words = static_cast<StateWords *>(PyModule_GetState(module));
  if (words && words->state) {
    words->state->types.clear();
    for (auto &destructor : words->state->destructors)
      destructor(module);
    delete words->state;
    words->state = nullptr;
  }
  std::free(definition->m_methods);
  std::free(definition->m_slots);
  std::free(definition);
}

} // namespace

PyObject *ModuleDefinition::create() const {
  auto *methodBlock = static_cast<PyMethodDef *>(std::calloc(methods.size() + 1, sizeof(PyMethodDef)));
  auto *slotBlock = static_cast<PyModuleDef_Slot *>(std::calloc(2, sizeof(PyModuleDef_Slot)));
  auto *definition = static_cast<PyModuleDef *>(std::calloc(1, sizeof(PyModuleDef)));
  if (!methodBlock || !slotBlock || !definition)
    fatalError("Out of memory while defining a module.");
  if (!methods.empty())
    std::memcpy(methodBlock, methods.data(), methods.size() * sizeof(PyMethodDef));
  slotBlock[0] = {Py_mod_exec, reinterpret_cast<void *>(&moduleExec)};
  slotBlock[1] = {0, reinterpret_cast<void *>(initializer)};
  PyModuleDef_Base base = PyModuleDef_HEAD_INIT;
  definition->m_base = base;
  definition->m_name = name;
  definition->m_doc = documentation;
  definition->m_size = sizeof(StateWords);
  definition->m_methods = methodBlock;
  definition->m_slots = slotBlock;
  definition->m_traverse = &moduleTraverse;
  definition->m_clear = &moduleClear;
  definition->m_free = &moduleFree;
  return PyModuleDef_Init(definition);
}

std::optional<PythonModule> PythonModule::named(std::string_view name) {
  PythonObject key(name);
  if (PyObject *module = PyImport_GetModule(key.pointer()))
    return PythonModule(PythonObject::consuming(module));
  PyErr_Clear();
  if (PyObject *mapping = nameMapping(false)) {
    if (PyObject *mapped = PyDict_GetItemWithError(mapping, key.pointer())) {
      if (PyObject *module = PyImport_GetModule(mapped))
        return PythonModule(PythonObject::consuming(module));
    }
    PyErr_Clear();
  }
  return std::nullopt;
}

std::string PythonModule::name() const {
  PyObject *name = PyModule_GetNameObject(pointer());
  if (!name)
    fatalError("Module has no name.");
  return PythonObject::consuming(name).text().value_or(std::string());
}

ModuleState *PythonModule::state() const {
  if (!PyModule_Check(pointer()))
    return nullptr;
  PyModuleDef *definition = PyModule_GetDef(pointer());
  if (!definition || definition->m_free != &moduleFree)
    return nullptr;
  auto *words = static_cast<StateWords *>(PyModule_GetState(pointer()));
  return words ? words->state : nullptr;
}

void **PythonModule::userWord() const {
  if (!state())
    fatalError("Module has no state.");
  return &static_cast<StateWords *>(PyModule_GetState(pointer()))->user;
}

std::optional<PythonType> PythonModule::type(std::string_view named) const {
  if (!PyModule_Check(pointer()))
    return std::nullopt;
  PyObject *dict = PyModule_GetDict(pointer());
  PythonObject key(named);
  PyObject *value = PyDict_GetItemWithError(dict, key.pointer());
  if (!value) {
    PyErr_Clear();
    return std::nullopt;
  }
  return PythonType::from(PythonObject::retaining(value));
}

std::optional<PythonType> PythonModule::registeredType(std::string_view named) const {
  ModuleState *moduleState = state();
  if (!moduleState)
    return std::nullopt;
  auto it = moduleState->types.find(std::string(named));
  if (it == moduleState->types.end())
    return std::nullopt;
  return PythonType::from(it->second);
}

void PythonModule::addType(const PythonType &type) const {
  if (PyModule_AddType(pointer(), type.typePointer()) != 0) {
    PyErr_Print();
    fatalError("Failed to register custom type.");
  }
  if (ModuleState *moduleState = state()) {
    std::string name = type.name();
    if (auto dot = name.rfind('.'); dot != std::string::npos)
      name.erase(0, dot + 1);
    moduleState->types.insert_or_assign(name, type.pythonObject());
  }
}

PythonType PythonModule::addType(const PythonType::Definition &definition) const {
  PythonType type = PythonType::create(definition, *this);
  addType(type);
  return type;
}

void PythonModule::addDestructor(ModuleState::Destructor destructor) const {
  ModuleState *moduleState = state();
  if (!moduleState)
    fatalError("Can't add a destructor to a static module. Use `ModuleDefinition.create()` to "
               "create a heap module.");
  moduleState->destructors.push_back(std::move(destructor));
}

} // namespace PythonBridge
