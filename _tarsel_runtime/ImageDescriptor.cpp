#include "_tarsel_runtime/ImageDescriptor.h"

namespace TarselPython {

using namespace PythonBridge;

std::string_view pixelFormatName(uint32_t code) {
  switch (code) {
  case 0x18: return "k24RGB";
  case 0x20: return "k32ARGB";
  case 0x42475241: return "k32BGRA";
  case 0x79343230: return "k420YpCbCr8Planar";
  default: return "kUnknown";
  }
}

std::string PythonImageDescriptor::description() const {
  return std::to_string(inner.width()) + "x" + std::to_string(inner.height()) + ", " +
         std::string(pixelFormatName(inner.pixelFormatType()));
}

namespace {
PyObject *getHeight(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonImageDescriptor>(self);
    return PythonObject(wrapper->wrapped.inner.height()).pointerIncreasingReferenceCount();
  });
}
PyObject *getWidth(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonImageDescriptor>(self);
    return PythonObject(wrapper->wrapped.inner.width()).pointerIncreasingReferenceCount();
  });
}
PyObject *getPixelFormatType(PyObject *self, void *) {
  return guarded([&] {
    auto wrapper = requireWrapper<PythonImageDescriptor>(self);
    return PythonObject(pixelFormatName(wrapper->wrapped.inner.pixelFormatType()))
        .pointerIncreasingReferenceCount();
  });
}
} // namespace

PythonType::Definition imageDescriptorTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonImageDescriptor::pythonTypeName));
  definition.flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
  definition.setGetSet({getterRecord("height", &getHeight), getterRecord("width", &getWidth),
                        getterRecord("pixel_format_type", &getPixelFormatType)});
  return definition;
}

} // namespace TarselPython
