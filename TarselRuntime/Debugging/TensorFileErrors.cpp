#include "TarselRuntime/Debugging/TensorFileErrors.h"

namespace TarselRuntime {

const char *fileExtension(NDArraySerializationFormat format) {
  switch (format) {
  case NDArraySerializationFormat::numpy: return "npy";
  case NDArraySerializationFormat::quib: return "quibtensor";
  }
  return "";
}

const char *formatName(NDArraySerializationFormat format) {
  switch (format) {
  case NDArraySerializationFormat::numpy: return "numpy";
  case NDArraySerializationFormat::quib: return "quib";
  }
  return "";
}

NDArraySerializationError
NDArraySerializationError::unsupportedScalarType(TarselNumerics::ScalarType scalarType) {
  std::string name(TarselNumerics::name(scalarType));
  return {Kind::unsupportedScalarType, name, "Unsupported scalar type for serialization: " + name};
}

NDArraySerializationError NDArraySerializationError::unsupportedTensorLayout(std::string text) {
  std::string description = "Unsupported tensor layout for serialization: " + text;
  return {Kind::unsupportedTensorLayout, std::move(text), std::move(description)};
}

NDArraySerializationError NDArraySerializationError::fileWriteError(std::string text) {
  std::string description = "Failed to write file: " + text;
  return {Kind::fileWriteError, std::move(text), std::move(description)};
}

NDArraySerializationError NDArraySerializationError::unsupportedFormat() {
  return {Kind::unsupportedFormat, "", "Unsupported serialization format"};
}

NDArrayDeserializationError NDArrayDeserializationError::unsupportedFormat(NDArraySerializationFormat format) {
  std::string name = formatName(format);
  return {Kind::unsupportedFormat, name, "Unsupported deserialization format: " + name};
}

NDArrayDeserializationError NDArrayDeserializationError::fileReadError(std::string text) {
  std::string description = "Failed to read file: " + text;
  return {Kind::fileReadError, std::move(text), std::move(description)};
}

NDArrayDeserializationError NDArrayDeserializationError::invalidHeader(std::string text) {
  std::string description = "Invalid tensor header: " + text;
  return {Kind::invalidHeader, std::move(text), std::move(description)};
}

NDArrayDeserializationError NDArrayDeserializationError::corruptedData(std::string text) {
  std::string description = "Corrupted tensor data: " + text;
  return {Kind::corruptedData, std::move(text), std::move(description)};
}

NDArrayDeserializationError NDArrayDeserializationError::unsupportedScalarType(uint32_t code) {
  std::string text = std::to_string(code);
  return {Kind::unsupportedScalarType, text, "Unsupported scalar type with ID: " + text};
}

} // namespace TarselRuntime
