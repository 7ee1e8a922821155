#include "TarselRuntime/Debugging/TensorFile.h"

#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"

#include <llvm/ADT/SmallString.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/Path.h>
#include <llvm/Support/raw_ostream.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace TarselRuntime {

namespace {

using SerializationError = NDArraySerializationError;
using DeserializationError = NDArrayDeserializationError;

constexpr char ownMagic[] = "QUIBTENSOR";
constexpr std::size_t ownMagicLength = 10;
constexpr std::size_t ownMagicFieldSize = 16;
constexpr uint32_t ownVersion = 1;
constexpr uint64_t ownMinimumHeaderSize = 32;
constexpr uint64_t ownMaximumRank = 8;
constexpr std::size_t numpyPreambleSize = 10;

// A file's recorded strides decide how much memory the reader allocates.
// Real layouts leave only alignment padding between their elements, so a
// layout that spreads its elements over far more storage than they occupy
// is taken for a damaged file rather than allocated.
constexpr int64_t maximumSpreadFactor = 256;
constexpr int64_t maximumSpreadSlack = int64_t{1} << 20;

/// Header size of an own-format file: 32 + 24 r rounded up to 64.
uint64_t ownHeaderSize(uint64_t rank) { return (ownMinimumHeaderSize + 24 * rank + 63) / 64 * 64; }

/// The NumPy type text of the types NumPy can read directly; bfloat16 is
/// written as its raw 16-bit patterns.
std::optional<std::string_view> numpyDescr(ScalarType scalarType) {
  switch (scalarType) {
  case ScalarType::bool_: return "|b1";
  case ScalarType::int8: return "|i1";
  case ScalarType::int16: return "<i2";
  case ScalarType::int32: return "<i4";
  case ScalarType::int64: return "<i8";
  case ScalarType::uint8: return "|u1";
  case ScalarType::uint16: return "<u2";
  case ScalarType::uint32: return "<u4";
  case ScalarType::uint64: return "<u8";
  case ScalarType::float16: return "<f2";
  case ScalarType::float32: return "<f4";
  case ScalarType::float64: return "<f8";
  case ScalarType::bfloat16: return "<u2";
  default: return std::nullopt;
  }
}

/// Bytes of `count` elements stored one after another: whole bytes each, or
/// packed bit by bit for the types narrower than a byte. Nothing on overflow.
std::optional<int64_t> packedElementBytes(ScalarType scalarType, int64_t count) {
  const int64_t bits = TarselNumerics::bitCount(scalarType);
  int64_t product;
  if (TarselNumerics::isSubByte(scalarType)) {
    if (__builtin_mul_overflow(count, bits, &product))
      return std::nullopt;
    return product / 8 + (product % 8 != 0 ? 1 : 0);
  }
  if (__builtin_mul_overflow(count, int64_t{TarselNumerics::byteCount(scalarType)}, &product))
    return std::nullopt;
  return product;
}

void appendBytes(std::vector<std::byte> &out, const void *data, std::size_t count) {
  const auto *bytes = static_cast<const std::byte *>(data);
  out.insert(out.end(), bytes, bytes + count);
}

template <class T> void appendLittleEndian(std::vector<std::byte> &out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<std::byte>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
}

template <class T> T readLittleEndian(const std::byte *data) {
  uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    value |= static_cast<uint64_t>(std::to_integer<uint8_t>(data[i])) << (8 * i);
  return static_cast<T>(value);
}

std::string shapeText(std::span<const int64_t> shape) {
  std::string text = "(";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i != 0)
      text += ", ";
    text += std::to_string(shape[i]);
  }
  if (shape.size() == 1)
    text += ",";
  return text + ")";
}

std::vector<std::byte> numpyHeader(const NDArrayUnownedView &view) {
  const std::optional<std::string_view> descr = numpyDescr(view.scalarType());
  if (!descr)
    throw SerializationError::unsupportedScalarType(view.scalarType());
  std::string text = "{'descr': '" + std::string(*descr) + "', 'fortran_order': False, 'shape': " +
                     shapeText(view.shape().span()) + ", }";
  const std::size_t unpadded = numpyPreambleSize + text.size() + 1;
  text.append((64 - unpadded % 64) % 64, ' ');
  text += '\n';
  if (text.size() > std::numeric_limits<uint16_t>::max())
    throw SerializationError::unsupportedTensorLayout("Header of " + std::to_string(text.size()) +
                                                      " bytes is too long for the NumPy format");
  std::vector<std::byte> header;
  header.reserve(numpyPreambleSize + text.size());
  const uint8_t preamble[] = {0x93, 'N', 'U', 'M', 'P', 'Y', 1, 0};
  appendBytes(header, preamble, sizeof preamble);
  appendLittleEndian(header, static_cast<uint16_t>(text.size()));
  appendBytes(header, text.data(), text.size());
  return header;
}

std::vector<std::byte> ownHeader(const NDArrayUnownedView &view) {
  const std::span<const int64_t> shape = view.shape().span();
  const std::span<const int64_t> strides = view.strides().span();
  // Views keep an empty interleave list for "all 1".
  const DimensionArray interleave = view.interleave().empty()
                                        ? DimensionArray::repeating(1, shape.size())
                                        : view.interleave();
  if (strides.size() != shape.size() || interleave.size() != shape.size())
    throw SerializationError::unsupportedTensorLayout("Incorrect element count for strides/interleave");
  const uint64_t rank = shape.size();
  const uint64_t headerSize = ownHeaderSize(rank);
  std::vector<std::byte> header;
  header.reserve(headerSize);
  appendBytes(header, ownMagic, ownMagicLength);
  header.resize(ownMagicFieldSize, std::byte{0});
  appendLittleEndian(header, ownVersion);
  appendLittleEndian(header, TarselNumerics::serializedId(view.scalarType()));
  appendLittleEndian(header, rank);
  for (std::span<const int64_t> list : {shape, strides, interleave.span()})
    for (int64_t value : list)
      appendLittleEndian(header, static_cast<uint64_t>(value));
  header.resize(headerSize, std::byte{0});
  return header;
}

/// A view's file form: the header and the element bytes, packed in
/// row-major order. The element bytes are the view's own memory when it is
/// dense already, else a packed copy.
class EncodedTensor {
public:
  EncodedTensor(const NDArrayRawView &view, NDArraySerializationFormat format) {
    const NDArrayUnownedView &record = view._view();
    // Stored lists are unsigned, and the element walk reads from the
    // view's start upward: reversed dimensions have no file form.
    if (std::any_of(record.strides().begin(), record.strides().end(), [](int64_t s) { return s < 0; }))
      throw SerializationError::unsupportedTensorLayout("Negative strides are not supported.");
    switch (format) {
    case NDArraySerializationFormat::numpy: header_ = numpyHeader(record); break;
    case NDArraySerializationFormat::quib: header_ = ownHeader(record); break;
    }

    const ScalarType scalarType = record.scalarType();
    const int64_t count = record.scalarCount();
    const int64_t byteCount = *packedElementBytes(scalarType, count);
    if (std::optional<std::span<std::byte>> dense = record.contiguousElements()) {
      if (static_cast<int64_t>(dense->size()) != byteCount)
        throw SerializationError::unsupportedTensorLayout("The array has no storage for its " +
                                                          std::to_string(count) + " elements.");
      direct_ = *dense;
      return;
    }
    // Any other layout (transposed, padded, broadcast, interleaved) is
    // walked by the array layer's element copy into a dense buffer.
    packed_.assign(static_cast<std::size_t>(byteCount), std::byte{0});
    NDArrayMutableRawView destination(std::span<std::byte>(packed_), 0, scalarType, record.shape().span());
    destination.copyElements(view);
    usesPackedCopy_ = true;
  }

  std::span<const std::byte> header() const { return header_; }
  std::span<const std::byte> elements() const {
    return usesPackedCopy_ ? std::span<const std::byte>(packed_) : direct_;
  }

private:
  std::vector<std::byte> header_;
  std::span<const std::byte> direct_;
  std::vector<std::byte> packed_;
  bool usesPackedCopy_ = false;
};

void checkTrivialOrdering(const NDArray &array) {
  if (!array.layout().hasTrivialOrdering())
    throw SerializationError::unsupportedTensorLayout("Non-trivial ordering is not supported.");
}

void writeFile(const NDArrayRawView &view, std::string_view directory, std::string_view name,
               NDArraySerializationFormat format) {
  // The file goes into `directory` itself.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(llvm::sys::path::get_separator()) != std::string_view::npos ||
      name.find('/') != std::string_view::npos)
    throw SerializationError::fileWriteError("Invalid file name: " + std::string(name));
  llvm::SmallString<256> pathBuffer(directory);
  llvm::sys::path::append(pathBuffer, std::string(name) + "." + fileExtension(format));
  const std::string path(pathBuffer.str());

  if (llvm::sys::fs::exists(path))
    throw SerializationError::fileWriteError("File already exists at: " + path);
  // Encode before anything is created, so an unwritable array leaves no
  // file behind.
  const EncodedTensor encoded(view, format);

  int fd = -1;
  if (llvm::sys::fs::openFileForWrite(path, fd, llvm::sys::fs::CD_CreateNew, llvm::sys::fs::OF_None))
    throw SerializationError::fileWriteError("File failed to be created at: " + path);
  std::string failure;
  {
    llvm::raw_fd_ostream stream(fd, /*shouldClose=*/true);
    for (std::span<const std::byte> part : {encoded.header(), encoded.elements()})
      stream.write(reinterpret_cast<const char *>(part.data()), part.size());
    stream.close();
    if (stream.has_error()) {
      failure = stream.error().message();
      stream.clear_error();
    }
  }
  if (!failure.empty()) {
    // A partial file would make every retry fail as "already exists".
    llvm::sys::fs::remove(path);
    throw SerializationError::fileWriteError("Could not write " + path + ": " + failure);
  }
}

void writeToHandler(const NDArrayRawView &view, NDArraySerializationFormat format,
                    const TensorBytesHandler &handler) {
  const EncodedTensor encoded(view, format);
  handler(encoded.header());
  handler(encoded.elements());
}

/// The own format's header and element region, checked against the file.
NDArray decodeOwnFormat(std::span<const std::byte> file) {
  const uint64_t fileSize = file.size();
  if (fileSize < ownMinimumHeaderSize)
    throw DeserializationError::invalidHeader("File too small to contain valid QUIB header");
  if (std::memcmp(file.data(), ownMagic, ownMagicLength) != 0 || file[ownMagicLength] != std::byte{0})
    throw DeserializationError::invalidHeader("Invalid magic number");
  const auto version = readLittleEndian<uint32_t>(file.data() + 16);
  if (version != ownVersion)
    throw DeserializationError::invalidHeader("Unsupported version: " + std::to_string(version));
  const auto code = readLittleEndian<uint32_t>(file.data() + 20);
  const std::optional<ScalarType> scalarType = TarselNumerics::scalarTypeFromSerializedId(code);
  if (!scalarType)
    throw DeserializationError::unsupportedScalarType(code);
  const auto rank = readLittleEndian<uint64_t>(file.data() + 24);
  if (rank > ownMaximumRank)
    throw DeserializationError::invalidHeader("Invalid rank: " + std::to_string(rank));
  const uint64_t headerSize = ownHeaderSize(rank);
  if (fileSize < headerSize)
    throw DeserializationError::invalidHeader("File too small for rank " + std::to_string(rank) + " tensor");

  constexpr auto signedMaximum = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  const auto readList = [&](uint64_t first, const char *what, uint64_t minimum) {
    std::vector<int64_t> values(rank);
    for (uint64_t i = 0; i < rank; ++i) {
      const auto value = readLittleEndian<uint64_t>(file.data() + first + 8 * i);
      if (value < minimum || value > signedMaximum)
        throw DeserializationError::invalidHeader(std::string("Invalid ") + what + ": " + std::to_string(value));
      values[i] = static_cast<int64_t>(value);
    }
    return values;
  };
  const std::vector<int64_t> shape = readList(32, "dimension", 0);
  const std::vector<int64_t> strides = readList(32 + 8 * rank, "stride", 0);
  const std::vector<int64_t> interleave = readList(32 + 16 * rank, "interleave factor", 1);

  int64_t count = 1;
  for (int64_t extent : shape)
    if (__builtin_mul_overflow(count, extent, &count))
      throw DeserializationError::invalidHeader("Element count overflows 64-bit integers");
  // A zero stride would put several elements in one place; it only does no
  // harm where a dimension has a single position or there are no elements.
  for (uint64_t d = 0; d < rank; ++d)
    if (strides[d] == 0 && shape[d] > 1 && count > 0)
      throw DeserializationError::invalidHeader("Invalid stride: 0");

  const std::optional<int64_t> elementBytes = packedElementBytes(*scalarType, count);
  int64_t expected;
  if (!elementBytes ||
      __builtin_add_overflow(*elementBytes, static_cast<int64_t>(headerSize), &expected))
    throw DeserializationError::invalidHeader("Element data size overflows 64-bit integers");
  if (static_cast<int64_t>(fileSize) < expected)
    throw DeserializationError::corruptedData("Insufficient tensor data: expected " + std::to_string(expected) +
                                              " bytes, got " + std::to_string(fileSize));

  std::optional<NDArrayLayout> layout;
  int64_t storageBytes;
  try {
    layout.emplace(*scalarType, DimensionArray(shape), DimensionArray(strides), DimensionArray(interleave));
    storageBytes = layout->requiredByteCount();
  } catch (const TarselError &error) {
    throw DeserializationError::invalidHeader(error.message());
  }
  int64_t storageLimit;
  if (__builtin_mul_overflow(*elementBytes, maximumSpreadFactor, &storageLimit) ||
      __builtin_add_overflow(storageLimit, maximumSpreadSlack, &storageLimit))
    storageLimit = std::numeric_limits<int64_t>::max();
  if (storageBytes > storageLimit)
    throw DeserializationError::corruptedData("Layout spreads " + std::to_string(*elementBytes) +
                                              " bytes of elements over " + std::to_string(storageBytes) +
                                              " bytes");

  // Fresh storage starts zeroed, so gaps between elements never expose
  // uninitialised memory.
  NDArraySharedStorage storage = NDArraySharedStorage::allocate(storageBytes, *scalarType);
  try {
    NDArray array(*layout, std::move(storage));
    const std::span<const std::byte> elements = file.subspan(headerSize, static_cast<std::size_t>(*elementBytes));
    const NDArrayRawView source(elements, 0, *scalarType, shape);
    array.mutableRawView().copyElements(source);
    return array;
  } catch (const TarselError &error) {
    throw DeserializationError::corruptedData(error.message());
  }
}

} // namespace

void serialize(const NDArray &array, std::string_view directory, std::string_view name,
               NDArraySerializationFormat format) {
  checkTrivialOrdering(array);
  writeFile(array.rawView(), directory, name, format);
}

void serialize(const NDArrayRawView &view, std::string_view directory, std::string_view name,
               NDArraySerializationFormat format) {
  writeFile(view, directory, name, format);
}

void serialize(const NDArray &array, NDArraySerializationFormat format, const TensorBytesHandler &handler) {
  checkTrivialOrdering(array);
  writeToHandler(array.rawView(), format, handler);
}

void serialize(const NDArrayRawView &view, NDArraySerializationFormat format,
               const TensorBytesHandler &handler) {
  writeToHandler(view, format, handler);
}

std::vector<std::byte> serialize(const SharedNDArray &array, NDArraySerializationFormat format) {
  const EncodedTensor encoded(array.rawView(), format);
  std::vector<std::byte> bytes;
  bytes.reserve(encoded.header().size() + encoded.elements().size());
  bytes.insert(bytes.end(), encoded.header().begin(), encoded.header().end());
  bytes.insert(bytes.end(), encoded.elements().begin(), encoded.elements().end());
  return bytes;
}

NDArray deserializeNDArray(std::string_view path, NDArraySerializationFormat format) {
  if (format == NDArraySerializationFormat::numpy)
    throw DeserializationError::unsupportedFormat(format);
  llvm::ErrorOr<std::unique_ptr<llvm::MemoryBuffer>> buffer =
      llvm::MemoryBuffer::getFile(path, /*IsText=*/false, /*RequiresNullTerminator=*/false);
  if (!buffer)
    throw DeserializationError::fileReadError("Could not memory-map file at " + std::string(path) + ": " +
                                              buffer.getError().message());
  const llvm::StringRef bytes = (*buffer)->getBuffer();
  return decodeOwnFormat(std::span(reinterpret_cast<const std::byte *>(bytes.data()), bytes.size()));
}

} // namespace TarselRuntime
