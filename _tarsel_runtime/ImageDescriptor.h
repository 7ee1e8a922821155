#pragma once
// ImageDescriptor: the Python view of the type of an image value.

#include "_tarsel_runtime/ModuleTypes.h"

#include "TarselRuntime/Program/ImageDescriptor.h"

#include <string_view>

namespace TarselPython {

struct PythonImageDescriptor {
  static constexpr const char *pythonTypeName = "ImageDescriptor";
  static constexpr const char *pythonModuleName = moduleName;

  TarselRuntime::ImageDescriptor inner;

  /// "<width>x<height>, <pixel format name>".
  std::string description() const;
};

/// "k24RGB", "k32ARGB", "k32BGRA", "k420YpCbCr8Planar" or "kUnknown".
std::string_view pixelFormatName(uint32_t code);

} // namespace TarselPython
