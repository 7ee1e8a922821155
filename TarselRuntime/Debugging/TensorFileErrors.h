#pragma once
// The errors of writing and reading tensor files (TensorFile.h).

#include "TarselNumerics/ScalarType.h"

#include <cstdint>
#include <exception>
#include <string>

namespace TarselRuntime {

/// The two tensor-file formats: NumPy array files (written only) and the
/// system's own tensor files (written and read back).
enum class NDArraySerializationFormat : uint8_t { numpy, quib };

/// Both formats, in declaration order.
inline constexpr NDArraySerializationFormat allSerializationFormats[] = {
    NDArraySerializationFormat::numpy, NDArraySerializationFormat::quib};

/// "npy" or "quibtensor".
const char *fileExtension(NDArraySerializationFormat format);
/// The case name: "numpy" or "quib".
const char *formatName(NDArraySerializationFormat format);

/// A failure to encode or write an array.
class NDArraySerializationError : public std::exception {
public:
  enum class Kind { unsupportedScalarType, unsupportedTensorLayout, fileWriteError, unsupportedFormat };

  static NDArraySerializationError unsupportedScalarType(TarselNumerics::ScalarType scalarType);
  static NDArraySerializationError unsupportedTensorLayout(std::string text);
  static NDArraySerializationError fileWriteError(std::string text);
  static NDArraySerializationError unsupportedFormat();

  Kind kind() const { return kind_; }
  /// The payload: the scalar type's name or the text; empty for
  /// unsupportedFormat.
  const std::string &detail() const { return detail_; }
  const std::string &errorDescription() const { return description_; }
  const char *what() const noexcept override { return description_.c_str(); }

private:
  NDArraySerializationError(Kind kind, std::string detail, std::string description)
      : kind_(kind), detail_(std::move(detail)), description_(std::move(description)) {}

  Kind kind_;
  std::string detail_;
  std::string description_;
};

/// A failure to read a tensor file back.
class NDArrayDeserializationError : public std::exception {
public:
  enum class Kind { unsupportedFormat, fileReadError, invalidHeader, corruptedData, unsupportedScalarType };

  static NDArrayDeserializationError unsupportedFormat(NDArraySerializationFormat format);
  static NDArrayDeserializationError fileReadError(std::string text);
  static NDArrayDeserializationError invalidHeader(std::string text);
  static NDArrayDeserializationError corruptedData(std::string text);
  static NDArrayDeserializationError unsupportedScalarType(uint32_t code);

  Kind kind() const { return kind_; }
  /// The payload as text: the format's name, the text or the code.
  const std::string &detail() const { return detail_; }
  const std::string &errorDescription() const { return description_; }
  const char *what() const noexcept override { return description_.c_str(); }

private:
  NDArrayDeserializationError(Kind kind, std::string detail, std::string description)
      : kind_(kind), detail_(std::move(detail)), description_(std::move(description)) {}

  Kind kind_;
  std::string detail_;
  std::string description_;
};

} // namespace TarselRuntime
