#pragma once
// Tensor files: arrays written as NumPy array files (.npy, version 1.0, for
// outside tools) or in the system's own tensor format (.quibtensor), which
// keeps the in-memory layout (shape, strides and interleave factors) and is
// the only form read back.
//
// Own format, all fields little-endian: a 16-byte magic field ("QUIBTENSOR"
// then zero bytes), version 1 (u32), the scalar type's serialized identifier
// (u32), the rank r (u64), r dimensions, r strides in elements and r
// interleave factors (u64 each), zero padding to a multiple of 64 bytes;
// then the elements packed in row-major order of their logical index
// (types narrower than a byte packed least significant bits first).
//
// Writers exist on three levels: into a new file in a directory, to a
// caller's byte handler, and into one byte buffer. Errors are
// NDArraySerializationError and NDArrayDeserializationError.

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Debugging/TensorFileErrors.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TarselRuntime {

/// Receives encoded bytes; may throw, which ends the write.
using TensorBytesHandler = std::function<void(std::span<const std::byte> bytes)>;

/// Writes `<directory>/<name>.<extension>`, a file that must not exist yet.
/// Everything is encoded before the file is created; a failed write removes
/// the file again, so a retry can succeed. The NDArray form refuses a
/// non-identity dimension ordering first.
void serialize(const NDArray &array, std::string_view directory, std::string_view name,
               NDArraySerializationFormat format);
void serialize(const NDArrayRawView &view, std::string_view directory, std::string_view name,
               NDArraySerializationFormat format);

/// Calls `handler` twice: with the whole header, then with all element
/// bytes (empty for an array without elements).
void serialize(const NDArray &array, NDArraySerializationFormat format, const TensorBytesHandler &handler);
void serialize(const NDArrayRawView &view, NDArraySerializationFormat format,
               const TensorBytesHandler &handler);

/// Header followed by element bytes. The shared array's ordering is not
/// consulted; its shape, strides and interleave are written as they stand.
std::vector<std::byte> serialize(const SharedNDArray &array, NDArraySerializationFormat format);

/// Reads an own-format tensor file into a new array with the recorded
/// shape, strides and interleave (identity ordering). Only the own format
/// can be read.
NDArray deserializeNDArray(std::string_view path, NDArraySerializationFormat format);

} // namespace TarselRuntime
