#pragma once
// How native values cross into and out of Python. PythonConversion<T> gives,
// for each supported T:
//   fromPython(object) -> optional<T>  (nothing, and no error of its own,
//                                        when the object does not convert)
//   toPython(value)    -> PythonObject  (a new object)
//   typeName()         -> the name used in argument-parser messages
// Integers, floats, booleans, text, optionals, arrays and dictionaries are
// here; the record types of a module get theirs from AnyWrapper.h.

#include "PythonBridge/PythonDictionary.h"
#include "PythonBridge/PythonError.h"
#include "PythonBridge/PythonList.h"
#include "PythonBridge/PythonObject.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace PythonBridge {

template <class T, class Enable = void> struct PythonConversion;

template <class T> std::optional<T> fromPython(const PythonObject &object) {
  return PythonConversion<T>::fromPython(object);
}
/// Conversion of a borrowed pointer.
template <class T> std::optional<T> fromPythonRetaining(PyObject *object) {
  return PythonConversion<T>::fromPython(PythonObject::retaining(object));
}
template <class T> PythonObject toPython(const T &value) {
  return PythonConversion<T>::toPython(value);
}

/// Whether PyNumber_Check holds.
inline bool isNumber(const PythonObject &object) { return PyNumber_Check(object.pointer()) != 0; }

/// Items of a list, tuple or other sequence, unconverted; nothing for other
/// objects and when an item cannot be read.
std::optional<std::vector<PythonObject>> arrayOfObjects(const PythonObject &object);
/// A dict whose keys are all str (with a UTF-8 form), values unconverted.
std::optional<std::map<std::string, PythonObject>> dictionaryOfObjects(const PythonObject &object);
PythonObject dictionaryObject(const std::map<std::string, PythonObject> &entries);

namespace detail {
/// The text form of an object's type used in assignment stops.
std::string typeText(PyObject *object);
/// Writes `items` into an existing list, tuple or other sequence of the same
/// length; any other target stops the process (a native caller's fault).
void assignSequence(const std::vector<PythonObject> &items, PyObject *target);
/// Empties an existing dict and stores the pairs; any other target stops.
void assignDictionary(const std::vector<std::pair<PythonObject, PythonObject>> &pairs,
                      PyObject *target);

/// Guards one level of a nested conversion with CPython's recursion limit,
/// so that self-containing containers end in a failed conversion instead of
/// exhausting the native stack.
class RecursionGuard {
public:
  RecursionGuard() : entered_(Py_EnterRecursiveCall(" while converting a Python object") == 0) {}
  ~RecursionGuard() {
    if (entered_)
      Py_LeaveRecursiveCall();
  }
  RecursionGuard(const RecursionGuard &) = delete;
  RecursionGuard &operator=(const RecursionGuard &) = delete;
  /// False when the limit was hit (the RecursionError is then cleared).
  bool entered() {
    if (!entered_)
      PyErr_Clear();
    return entered_;
  }

private:
  bool entered_;
};
} // namespace detail

template <> struct PythonConversion<PythonObject> {
  static std::optional<PythonObject> fromPython(const PythonObject &object) { return object; }
  static PythonObject toPython(const PythonObject &value) { return value; }
  static std::string typeName() { return "PythonObject"; }
};

template <> struct PythonConversion<int64_t> {
  static std::optional<int64_t> fromPython(const PythonObject &object);
  static PythonObject toPython(int64_t value) { return PythonObject(value); }
  static std::string typeName() { return "Int"; }
};

template <> struct PythonConversion<double> {
  static std::optional<double> fromPython(const PythonObject &object);
  static PythonObject toPython(double value) { return PythonObject(value); }
  static std::string typeName() { return "Double"; }
};

template <> struct PythonConversion<float> {
  static std::optional<float> fromPython(const PythonObject &object) {
    auto value = PythonConversion<double>::fromPython(object);
    if (!value)
      return std::nullopt;
    return static_cast<float>(*value);
  }
  static PythonObject toPython(float value) { return PythonObject(value); }
  static std::string typeName() { return "Float"; }
};

template <> struct PythonConversion<bool> {
  static std::optional<bool> fromPython(const PythonObject &object) {
    if (object.pointer() == Py_True)
      return true;
    if (object.pointer() == Py_False)
      return false;
    return std::nullopt;
  }
  static PythonObject toPython(bool value) {
    return PythonObject::retaining(value ? Py_True : Py_False);
  }
  static std::string typeName() { return "Bool"; }
};

template <> struct PythonConversion<std::string> {
  static std::optional<std::string> fromPython(const PythonObject &object) {
    return object.text();
  }
  static PythonObject toPython(const std::string &value) { return PythonObject(value); }
  static std::string typeName() { return "String"; }
};

template <> struct PythonConversion<PythonList> {
  static std::optional<PythonList> fromPython(const PythonObject &object) {
    return PythonList::from(object);
  }
  static PythonObject toPython(const PythonList &value) { return value.pythonObject(); }
  static std::string typeName() { return "PythonList"; }
};

template <> struct PythonConversion<PythonDictionary> {
  static std::optional<PythonDictionary> fromPython(const PythonObject &object) {
    return PythonDictionary::from(object);
  }
  static PythonObject toPython(const PythonDictionary &value) { return value.pythonObject(); }
  static std::string typeName() { return "PythonDictionary"; }
};

template <class W> struct PythonConversion<std::optional<W>> {
  /// None, and anything W does not accept, give a successful absent value.
  static std::optional<std::optional<W>> fromPython(const PythonObject &object) {
    if (object.isNone())
      return std::optional<W>();
    auto value = PythonConversion<W>::fromPython(object);
    if (!value) {
      PyErr_Clear();
      return std::optional<W>();
    }
    return std::optional<W>(std::move(*value));
  }
  static PythonObject toPython(const std::optional<W> &value) {
    return value ? PythonConversion<W>::toPython(*value) : PythonObject::none();
  }
  static void assign(const std::optional<W> &value, const PythonObject &target) {
    if (!value)
      fatalError("Can't assign nil value to Python object.");
    PythonConversion<W>::assign(*value, target);
  }
  static std::string typeName() { return "Optional<" + PythonConversion<W>::typeName() + ">"; }
};

template <class E> struct PythonConversion<std::vector<E>> {
  static std::optional<std::vector<E>> fromPython(const PythonObject &object) {
    detail::RecursionGuard guard;
    if (!guard.entered())
      return std::nullopt;
    PyObject *pointer = object.pointer();
    std::vector<E> result;
    if (PyList_Check(pointer)) {
      // The length is read again after every item: a conversion may run
      // Python code that changes the list.
      for (Py_ssize_t i = 0; i < PyList_Size(pointer); ++i) {
        auto item = PythonConversion<E>::fromPython(PythonObject::retaining(PyList_GetItem(pointer, i)));
        if (!item)
          return std::nullopt;
        result.push_back(std::move(*item));
      }
      return result;
    }
    auto items = arrayOfObjects(object);
    if (!items)
      return std::nullopt;
    for (const PythonObject &itemObject : *items) {
      auto item = PythonConversion<E>::fromPython(itemObject);
      if (!item)
        return std::nullopt;
      result.push_back(std::move(*item));
    }
    return result;
  }
  static PythonObject toPython(const std::vector<E> &values) {
    std::vector<PythonObject> items;
    items.reserve(values.size());
    for (const E &value : values)
      items.push_back(PythonConversion<E>::toPython(value));
    return PythonObject(items);
  }
  static void assign(const std::vector<E> &values, const PythonObject &target) {
    std::vector<PythonObject> items;
    items.reserve(values.size());
    for (const E &value : values)
      items.push_back(PythonConversion<E>::toPython(value));
    detail::assignSequence(items, target.pointer());
  }
  static std::string typeName() { return "Array<" + PythonConversion<E>::typeName() + ">"; }
};

namespace detail {
template <class Map> struct MapConversion {
  using K = typename Map::key_type;
  using V = typename Map::mapped_type;
  static std::optional<Map> fromPython(const PythonObject &object) {
    RecursionGuard guard;
    if (!guard.entered())
      return std::nullopt;
    if (!PyDict_Check(object.pointer()))
      return std::nullopt;
    PythonObject keys = PythonObject::consuming(PyDict_Keys(object.pointer()));
    Map result;
    for (Py_ssize_t i = 0; i < PyList_Size(keys.pointer()); ++i) {
      PyObject *keyObject = PyList_GetItem(keys.pointer(), i);
      auto key = PythonConversion<K>::fromPython(PythonObject::retaining(keyObject));
      if (!key)
        return std::nullopt;
      PyObject *valueObject = PyDict_GetItemWithError(object.pointer(), keyObject);
      if (!valueObject) {
        PyErr_Clear();
        return std::nullopt;
      }
      auto value = PythonConversion<V>::fromPython(PythonObject::retaining(valueObject));
      if (!value)
        return std::nullopt;
      result.insert_or_assign(std::move(*key), std::move(*value));
    }
    return result;
  }
  static PythonObject toPython(const Map &values) {
    PythonDictionary dict;
    for (const auto &[key, value] : values)
      PyDict_SetItem(dict.pointer(), PythonConversion<K>::toPython(key).pointer(),
                     PythonConversion<V>::toPython(value).pointer());
    return dict.pythonObject();
  }
  static void assign(const Map &values, const PythonObject &target) {
    std::vector<std::pair<PythonObject, PythonObject>> pairs;
    for (const auto &[key, value] : values)
      pairs.emplace_back(PythonConversion<K>::toPython(key), PythonConversion<V>::toPython(value));
    assignDictionary(pairs, target.pointer());
  }
  static std::string typeName() {
    return "Dictionary<" + PythonConversion<K>::typeName() + ", " +
           PythonConversion<V>::typeName() + ">";
  }
};
} // namespace detail

template <class K, class V>
struct PythonConversion<std::map<K, V>> : detail::MapConversion<std::map<K, V>> {};
template <class K, class V>
struct PythonConversion<std::unordered_map<K, V>>
    : detail::MapConversion<std::unordered_map<K, V>> {};

} // namespace PythonBridge
