/* Test-only extension: array objects shaped like NumPy 2 arrays (type name
 * "numpy.ndarray", NumPy 2's C layout of the array and its dtype) and DLPack
 * producers with adjustable properties, so that the intake of _NDArray can be
 * tested without NumPy. */

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <stdint.h>
#include <string.h>

/* ---- NumPy 2 layout ---------------------------------------------------- */

typedef struct {
  PyObject_HEAD
  char *data;
  int nd;
  Py_ssize_t *dimensions;
  Py_ssize_t *strides;
  PyObject *base;
  PyObject *descr;
  int flags;
  PyObject *weakreflist;
  void *buffer_info;
  PyObject *mem_handler;
} FakeArray;

typedef struct {
  PyObject_HEAD
  PyTypeObject *typeobj;
  char kind;
  char type;
  char byteorder;
  char former_flags;
  int type_num;
  uint64_t flags;
  Py_ssize_t elsize;
  Py_ssize_t alignment;
  PyObject *metadata;
  Py_hash_t hash;
  void *reserved_null[2];
  /* Test-only: what the itemsize attribute reports. */
  Py_ssize_t reported_itemsize;
} FakeDescr;

static PyObject *descr_types; /* name -> heap type */

static PyObject *descr_itemsize(PyObject *self, void *closure) {
  return PyLong_FromSsize_t(((FakeDescr *)self)->reported_itemsize);
}

static PyGetSetDef descr_getset[] = {{"itemsize", descr_itemsize, NULL, NULL, NULL},
                                     {NULL, NULL, NULL, NULL, NULL}};

static PyObject *descr_type_named(const char *name) {
  PyObject *type = PyDict_GetItemString(descr_types, name);
  if (type)
    return type;
  /* The type name must outlive the type. */
  char *copy = PyMem_Malloc(strlen(name) + 1);
  strcpy(copy, name);
  PyType_Slot slots[] = {{Py_tp_getset, descr_getset}, {0, NULL}};
  PyType_Spec spec = {copy, sizeof(FakeDescr), 0, Py_TPFLAGS_DEFAULT, slots};
  type = PyType_FromSpec(&spec);
  if (!type)
    return NULL;
  PyDict_SetItemString(descr_types, name, type);
  Py_DECREF(type);
  return type;
}

static void array_dealloc(PyObject *self) {
  FakeArray *a = (FakeArray *)self;
  PyMem_Free(a->dimensions);
  PyMem_Free(a->strides);
  Py_XDECREF(a->base);
  Py_XDECREF(a->descr);
  Py_TYPE(self)->tp_free(self);
}

static PyObject *array_dtype(PyObject *self, void *closure) {
  return Py_NewRef(((FakeArray *)self)->descr);
}

static PyGetSetDef array_getset[] = {{"dtype", array_dtype, NULL, NULL, NULL},
                                     {NULL, NULL, NULL, NULL, NULL}};

static PyTypeObject FakeArrayType = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "numpy.ndarray",
    .tp_basicsize = sizeof(FakeArray),
    .tp_dealloc = array_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_getset = array_getset,
};

/* make_array(buffer: bytearray, dtype_name, itemsize, shape, strides=None,
 *            offset=0, reported_itemsize=None, null_data=False) */
static PyObject *make_array(PyObject *module, PyObject *args, PyObject *kwargs) {
  static char *names[] = {"buffer", "dtype_name", "itemsize", "shape", "strides", "offset",
                          "reported_itemsize", "null_data", NULL};
  PyObject *buffer, *shape, *strides = Py_None, *reported = Py_None;
  const char *dtype_name;
  Py_ssize_t itemsize, offset = 0;
  int null_data = 0;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "YsnO|OnOp", names, &buffer, &dtype_name,
                                   &itemsize, &shape, &strides, &offset, &reported, &null_data))
    return NULL;
  PyObject *descr_type = descr_type_named(dtype_name);
  if (!descr_type)
    return NULL;
  FakeDescr *descr = PyObject_New(FakeDescr, (PyTypeObject *)descr_type);
  if (!descr)
    return NULL;
  memset((char *)descr + sizeof(PyObject), 0, sizeof(FakeDescr) - sizeof(PyObject));
  descr->elsize = itemsize;
  descr->alignment = itemsize;
  descr->reported_itemsize = reported == Py_None ? itemsize : PyLong_AsSsize_t(reported);

  FakeArray *a = PyObject_New(FakeArray, &FakeArrayType);
  if (!a) {
    Py_DECREF(descr);
    return NULL;
  }
  memset((char *)a + sizeof(PyObject), 0, sizeof(FakeArray) - sizeof(PyObject));
  a->descr = (PyObject *)descr;
  a->base = Py_NewRef(buffer);
  a->data = null_data ? NULL : PyByteArray_AS_STRING(buffer) + offset;
  Py_ssize_t nd = PySequence_Size(shape);
  a->nd = (int)nd;
  a->dimensions = PyMem_Calloc(nd + 1, sizeof(Py_ssize_t));
  a->strides = PyMem_Calloc(nd + 1, sizeof(Py_ssize_t));
  for (Py_ssize_t i = 0; i < nd; ++i) {
    PyObject *item = PySequence_GetItem(shape, i);
    a->dimensions[i] = PyLong_AsSsize_t(item);
    Py_DECREF(item);
  }
  Py_ssize_t stride = itemsize;
  for (Py_ssize_t i = nd; i-- > 0;) {
    if (strides != Py_None) {
      PyObject *item = PySequence_GetItem(strides, i);
      a->strides[i] = PyLong_AsSsize_t(item);
      Py_DECREF(item);
    } else {
      a->strides[i] = stride;
      stride *= a->dimensions[i];
    }
  }
  if (PyErr_Occurred()) {
    Py_DECREF(a);
    return NULL;
  }
  return (PyObject *)a;
}

/* ---- DLPack producers ---------------------------------------------------- */

typedef struct {
  uint32_t major, minor;
} DLPackVersion;
typedef struct {
  int32_t device_type, device_id;
} DLDevice;
typedef struct {
  uint8_t code, bits;
  uint16_t lanes;
} DLDataType;
typedef struct {
  void *data;
  DLDevice device;
  int32_t ndim;
  DLDataType dtype;
  int64_t *shape;
  int64_t *strides;
  uint64_t byte_offset;
} DLTensor;
typedef struct DLManagedTensor {
  DLTensor dl_tensor;
  void *manager_ctx;
  void (*deleter)(struct DLManagedTensor *);
} DLManagedTensor;
typedef struct DLManagedTensorVersioned {
  DLPackVersion version;
  void *manager_ctx;
  void (*deleter)(struct DLManagedTensorVersioned *);
  uint64_t flags;
  DLTensor dl_tensor;
} DLManagedTensorVersioned;

typedef struct {
  PyObject_HEAD
  PyObject *buffer;
  int64_t shape[8];
  int64_t strides[8];
  int has_strides;
  int ndim;
  DLDataType dtype;
  int device;
  int versioned;
  int accepts_max_version;
  int raise_value_error;
  uint32_t major, minor;
  uint64_t byte_offset;
  int null_shape;
  int null_data;
  Py_ssize_t deleter_calls;
  Py_ssize_t exports;
} Producer;

static void producer_dealloc(PyObject *self) {
  Py_XDECREF(((Producer *)self)->buffer);
  Py_TYPE(self)->tp_free(self);
}

static void fill_tensor(Producer *p, DLTensor *t) {
  t->data = p->null_data ? NULL : PyByteArray_AS_STRING(p->buffer);
  t->device.device_type = p->device;
  t->device.device_id = 0;
  t->ndim = p->ndim;
  t->dtype = p->dtype;
  t->shape = p->null_shape ? NULL : p->shape;
  t->strides = p->has_strides ? p->strides : NULL;
  t->byte_offset = p->byte_offset;
}

static void versioned_deleter(DLManagedTensorVersioned *m) {
  PyGILState_STATE state = PyGILState_Ensure();
  Producer *p = (Producer *)m->manager_ctx;
  p->deleter_calls += 1;
  Py_DECREF(p);
  PyMem_RawFree(m);
  PyGILState_Release(state);
}

static void legacy_deleter(DLManagedTensor *m) {
  PyGILState_STATE state = PyGILState_Ensure();
  Producer *p = (Producer *)m->manager_ctx;
  p->deleter_calls += 1;
  Py_DECREF(p);
  PyMem_RawFree(m);
  PyGILState_Release(state);
}

static void capsule_destructor(PyObject *capsule) {
  if (PyCapsule_IsValid(capsule, "dltensor_versioned")) {
    DLManagedTensorVersioned *m = PyCapsule_GetPointer(capsule, "dltensor_versioned");
    m->deleter(m);
  } else if (PyCapsule_IsValid(capsule, "dltensor")) {
    DLManagedTensor *m = PyCapsule_GetPointer(capsule, "dltensor");
    m->deleter(m);
  }
}

static PyObject *producer_dlpack(PyObject *self, PyObject *args, PyObject *kwargs) {
  Producer *p = (Producer *)self;
  if (p->raise_value_error) {
    PyErr_SetString(PyExc_ValueError, "producer refuses");
    return NULL;
  }
  if (!p->accepts_max_version && kwargs && PyDict_GetItemString(kwargs, "max_version")) {
    PyErr_SetString(PyExc_TypeError, "unexpected keyword argument 'max_version'");
    return NULL;
  }
  p->exports += 1;
  if (p->versioned) {
    DLManagedTensorVersioned *m = PyMem_RawCalloc(1, sizeof(DLManagedTensorVersioned));
    m->version.major = p->major;
    m->version.minor = p->minor;
    m->manager_ctx = Py_NewRef(self);
    m->deleter = versioned_deleter;
    fill_tensor(p, &m->dl_tensor);
    return PyCapsule_New(m, "dltensor_versioned", capsule_destructor);
  }
  DLManagedTensor *m = PyMem_RawCalloc(1, sizeof(DLManagedTensor));
  m->manager_ctx = Py_NewRef(self);
  m->deleter = legacy_deleter;
  fill_tensor(p, &m->dl_tensor);
  return PyCapsule_New(m, "dltensor", capsule_destructor);
}

static PyObject *producer_deleter_calls(PyObject *self, void *closure) {
  return PyLong_FromSsize_t(((Producer *)self)->deleter_calls);
}

static PyMethodDef producer_methods[] = {
    {"__dlpack__", (PyCFunction)(void (*)(void))producer_dlpack, METH_VARARGS | METH_KEYWORDS, NULL},
    {NULL, NULL, 0, NULL}};
static PyGetSetDef producer_getset[] = {
    {"deleter_calls", producer_deleter_calls, NULL, NULL, NULL}, {NULL, NULL, NULL, NULL, NULL}};

static PyTypeObject ProducerType = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "_tarsel_test_arrays.Producer",
    .tp_basicsize = sizeof(Producer),
    .tp_dealloc = producer_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_methods = producer_methods,
    .tp_getset = producer_getset,
};

/* make_dlpack(buffer: bytearray, shape, strides=None, code=2, bits=32,
 *             lanes=1, device=1, versioned=True, accepts_max_version=True,
 *             major=1, minor=1, byte_offset=0, null_shape=False,
 *             null_data=False, raise_value_error=False, ndim=None) */
static PyObject *make_dlpack(PyObject *module, PyObject *args, PyObject *kwargs) {
  static char *names[] = {"buffer", "shape", "strides", "code", "bits", "lanes", "device",
                          "versioned", "accepts_max_version", "major", "minor", "byte_offset",
                          "null_shape", "null_data", "raise_value_error", "ndim", NULL};
  PyObject *buffer, *shape, *strides = Py_None, *ndim = Py_None;
  int code = 2, bits = 32, lanes = 1, device = 1, versioned = 1, accepts = 1;
  unsigned int major = 1, minor = 1;
  unsigned long long byte_offset = 0;
  int null_shape = 0, null_data = 0, raise_value_error = 0;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "YO|OiiiippIIKpppO", names, &buffer, &shape,
                                   &strides, &code, &bits, &lanes, &device, &versioned, &accepts,
                                   &major, &minor, &byte_offset, &null_shape, &null_data,
                                   &raise_value_error, &ndim))
    return NULL;
  Producer *p = PyObject_New(Producer, &ProducerType);
  if (!p)
    return NULL;
  memset((char *)p + sizeof(PyObject), 0, sizeof(Producer) - sizeof(PyObject));
  p->buffer = Py_NewRef(buffer);
  Py_ssize_t n = PySequence_Size(shape);
  if (n < 0 || n > 8) {
    Py_DECREF(p);
    PyErr_SetString(PyExc_ValueError, "rank 0..8");
    return NULL;
  }
  for (Py_ssize_t i = 0; i < n; ++i) {
    PyObject *item = PySequence_GetItem(shape, i);
    p->shape[i] = PyLong_AsLongLong(item);
    Py_DECREF(item);
    if (strides != Py_None) {
      item = PySequence_GetItem(strides, i);
      p->strides[i] = PyLong_AsLongLong(item);
      Py_DECREF(item);
    }
  }
  p->has_strides = strides != Py_None;
  p->ndim = ndim == Py_None ? (int)n : (int)PyLong_AsLong(ndim);
  p->dtype.code = (uint8_t)code;
  p->dtype.bits = (uint8_t)bits;
  p->dtype.lanes = (uint16_t)lanes;
  p->device = device;
  p->versioned = versioned;
  p->accepts_max_version = accepts;
  p->major = major;
  p->minor = minor;
  p->byte_offset = byte_offset;
  p->null_shape = null_shape;
  p->null_data = null_data;
  p->raise_value_error = raise_value_error;
  if (PyErr_Occurred()) {
    Py_DECREF(p);
    return NULL;
  }
  return (PyObject *)p;
}

static PyMethodDef module_methods[] = {
    {"make_array", (PyCFunction)(void (*)(void))make_array, METH_VARARGS | METH_KEYWORDS, NULL},
    {"make_dlpack", (PyCFunction)(void (*)(void))make_dlpack, METH_VARARGS | METH_KEYWORDS, NULL},
    {NULL, NULL, 0, NULL}};

static struct PyModuleDef module_definition = {PyModuleDef_HEAD_INIT, "_tarsel_test_arrays", NULL,
                                               -1, module_methods, NULL, NULL, NULL, NULL};

PyMODINIT_FUNC PyInit__tarsel_test_arrays(void) {
  if (PyType_Ready(&FakeArrayType) < 0 || PyType_Ready(&ProducerType) < 0)
    return NULL;
  descr_types = PyDict_New();
  if (!descr_types)
    return NULL;
  PyObject *module = PyModule_Create(&module_definition);
  if (!module)
    return NULL;
  Py_INCREF(&FakeArrayType);
  PyModule_AddObject(module, "ndarray", (PyObject *)&FakeArrayType);
  return module;
}
