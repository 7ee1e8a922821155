#include "PythonBridge/PythonList.h"

namespace PythonBridge {

PythonList::PythonList() : object_(PythonObject::none()) {
  PyObject *list = PyList_New(0);
  if (!list)
    fatalError("Failed to create a Python list.");
  object_ = PythonObject::consuming(list);
}

std::optional<PythonList> PythonList::from(const PythonObject &object) {
  if (!(Py_TYPE(object.pointer())->tp_flags & Py_TPFLAGS_LIST_SUBCLASS))
    return std::nullopt;
  return PythonList(object);
}

PythonObject PythonList::operator[](Py_ssize_t index) const {
  if (index < 0 || index >= count())
    fatalError("List index out of bounds.");
  return PythonObject::retaining(PyList_GetItem(pointer(), index));
}

void PythonList::set(Py_ssize_t index, const PythonObject &item) const {
  if (PyList_SetItem(pointer(), index, item.pointerIncreasingReferenceCount()) != 0)
    fatalError("List index out of bounds.");
}

std::vector<PythonObject> PythonList::items() const {
  std::vector<PythonObject> result;
  for (Py_ssize_t i = 0; i < count(); ++i)
    result.push_back(PythonObject::retaining(PyList_GetItem(pointer(), i)));
  return result;
}

} // namespace PythonBridge
