#include "TarselRuntime/Debugging/TensorFile.h"

#include "tests/support/BuiltFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselTestSupport::TemporaryDirectory;

namespace {

using Format = NDArraySerializationFormat;

std::vector<std::byte> bytesOf(std::initializer_list<int> values) {
  std::vector<std::byte> bytes;
  for (int v : values)
    bytes.push_back(static_cast<std::byte>(v));
  return bytes;
}

std::vector<std::byte> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

void writeBytes(const std::string &path, std::span<const std::byte> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::byte> slice(std::span<const std::byte> bytes, std::size_t first, std::size_t count) {
  return {bytes.begin() + first, bytes.begin() + first + count};
}

uint64_t u64At(std::span<const std::byte> bytes, std::size_t offset) {
  uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i)
    value |= static_cast<uint64_t>(std::to_integer<uint8_t>(bytes[offset + i])) << (8 * i);
  return value;
}

void putU64(std::vector<std::byte> &bytes, std::size_t offset, uint64_t value) {
  for (std::size_t i = 0; i < 8; ++i)
    bytes[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

/// The logical elements of a float32 view in row-major order.
std::vector<float> floatsOf(const NDArrayRawView &view) {
  std::vector<float> values;
  const float *start = view.view<float>()._start();
  ElementOffsetSequence offsets = view.offsetIterator();
  while (std::optional<int64_t> offset = offsets.next())
    values.push_back(start[*offset]);
  return values;
}

std::vector<std::byte> floatBytes(std::initializer_list<float> values) {
  std::vector<std::byte> bytes(values.size() * 4);
  std::memcpy(bytes.data(), std::data(values), bytes.size());
  return bytes;
}

/// The text of the serialization error `body` throws; fails without one.
template <class Error> std::string failureOf(auto &&body) {
  try {
    body();
  } catch (const Error &error) {
    return error.what();
  }
  ADD_FAILURE() << "no error was thrown";
  return {};
}

std::string writeFailure(auto &&body) { return failureOf<NDArraySerializationError>(body); }
std::string readFailure(auto &&body) { return failureOf<NDArrayDeserializationError>(body); }

SharedNDArray sharedOf(const NDArray &array) { return SharedNDArray(array.storage(), array.layout()); }

} // namespace

TEST(TensorFileTest, FormatsNameTheirExtensions) {
  EXPECT_STREQ(fileExtension(Format::numpy), "npy");
  EXPECT_STREQ(fileExtension(Format::quib), "quibtensor");
  EXPECT_EQ(allSerializationFormats[0], Format::numpy);
  EXPECT_EQ(allSerializationFormats[1], Format::quib);
}

TEST(TensorFileTest, OwnFormatOfFloat32VectorIsByteExact) {
  const NDArray array = NDArray::fromScalars<float>({1.0f, 2.0f, -0.5f}, {3});
  const std::vector<std::byte> bytes = serialize(sharedOf(array), Format::quib);
  std::vector<std::byte> expected = bytesOf({'Q', 'U', 'I', 'B', 'T', 'E', 'N', 'S', 'O', 'R', 0, 0, 0, 0, 0, 0,
                                             0x01, 0, 0, 0, 0x1B, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0,
                                             0x03, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0,
                                             0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const std::vector<std::byte> elements = floatBytes({1.0f, 2.0f, -0.5f});
  expected.insert(expected.end(), elements.begin(), elements.end());
  EXPECT_EQ(bytes.size(), 76u);
  EXPECT_EQ(bytes, expected);

  // The file writer writes the same bytes.
  TemporaryDirectory directory;
  serialize(array, directory.path(), "vector", Format::quib);
  EXPECT_EQ(readFile(directory.pathOf("vector.quibtensor")), expected);
}

TEST(TensorFileTest, NumpyFileOfFloat32MatrixIsByteExact) {
  const NDArray array = NDArray::fromScalars<float>({1, 2, 3, 4, 5, 6}, {2, 3});
  TemporaryDirectory directory;
  serialize(array, directory.path(), "matrix", Format::numpy);
  const std::vector<std::byte> bytes = readFile(directory.pathOf("matrix.npy"));
  ASSERT_EQ(bytes.size(), 128u + 24u);
  EXPECT_EQ(slice(bytes, 0, 10), bytesOf({0x93, 'N', 'U', 'M', 'P', 'Y', 1, 0, 118, 0}));
  const std::string text(reinterpret_cast<const char *>(bytes.data()) + 10, 118);
  EXPECT_EQ(text, "{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), }" + std::string(58, ' ') + "\n");
  EXPECT_EQ(slice(bytes, 128, 24), floatBytes({1, 2, 3, 4, 5, 6}));
}

TEST(TensorFileTest, NumpyHeaderDescribesTypeAndShape) {
  struct Case {
    ScalarType scalarType;
    DimensionArray shape;
    std::string descr;
    std::string shapeText;
  };
  const Case cases[] = {
      {ScalarType::float32, {}, "<f4", "()"},
      {ScalarType::int32, {5}, "<i4", "(5,)"},
      {ScalarType::bool_, {2, 3}, "|b1", "(2, 3)"},
      {ScalarType::int8, {1, 2, 3}, "|i1", "(1, 2, 3)"},
      {ScalarType::uint8, {4}, "|u1", "(4,)"},
      {ScalarType::int16, {4}, "<i2", "(4,)"},
      {ScalarType::int64, {4}, "<i8", "(4,)"},
      {ScalarType::uint16, {4}, "<u2", "(4,)"},
      {ScalarType::uint32, {4}, "<u4", "(4,)"},
      {ScalarType::uint64, {4}, "<u8", "(4,)"},
      {ScalarType::float16, {4}, "<f2", "(4,)"},
      {ScalarType::float64, {4}, "<f8", "(4,)"},
      {ScalarType::bfloat16, {4}, "<u2", "(4,)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(TarselNumerics::name(c.scalarType)));
    const NDArray array(c.shape, c.scalarType);
    const std::vector<std::byte> bytes = serialize(sharedOf(array), Format::numpy);
    const std::size_t headerLength = std::to_integer<uint8_t>(bytes[8]) | std::to_integer<uint8_t>(bytes[9]) << 8;
    EXPECT_EQ((10 + headerLength) % 64, 0u);
    const std::string text(reinterpret_cast<const char *>(bytes.data()) + 10, headerLength);
    const std::string stem = "{'descr': '" + c.descr + "', 'fortran_order': False, 'shape': " + c.shapeText + ", }";
    EXPECT_EQ(text.substr(0, stem.size()), stem);
    EXPECT_EQ(text.find_first_not_of(' ', stem.size()), headerLength - 1);
    EXPECT_EQ(text.back(), '\n');
    const int64_t count = array.scalarCount();
    EXPECT_EQ(bytes.size(), 10 + headerLength + count * TarselNumerics::byteCount(c.scalarType));
  }
}

TEST(TensorFileTest, NumpyRefusesTypesItCannotDescribe) {
  TemporaryDirectory directory;
  for (ScalarType type : {ScalarType::int4, ScalarType::uint1, ScalarType::float4e2m1fn, ScalarType::float8e4m3fn,
                          ScalarType::int128, ScalarType::cfloat32}) {
    SCOPED_TRACE(std::string(TarselNumerics::name(type)));
    const NDArray array({4}, type);
    const std::string expected = "Unsupported scalar type for serialization: " + std::string(TarselNumerics::name(type));
    EXPECT_EQ(writeFailure([&] { serialize(array, directory.path(), "t", Format::numpy); }), expected);
    // Nothing is created for an array that cannot be encoded.
    EXPECT_FALSE(std::filesystem::exists(directory.pathOf("t.npy")));
    EXPECT_EQ(writeFailure([&] { serialize(sharedOf(array), Format::numpy); }), expected);
  }
}

TEST(TensorFileTest, OwnHeaderSizeGrowsInStepsOf64) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 64}, {1, 64}, {2, 128}, {4, 128},
                                                      {5, 192}, {6, 192}, {7, 256}, {8, 256}};
  for (auto [rank, headerSize] : cases) {
    SCOPED_TRACE(rank);
    const NDArray array(DimensionArray(std::vector<int64_t>(rank, 1)), ScalarType::int16);
    const std::vector<std::byte> bytes = serialize(sharedOf(array), Format::quib);
    EXPECT_EQ(bytes.size(), headerSize + 2);
    EXPECT_EQ(u64At(bytes, 24), rank);
  }
}

TEST(TensorFileTest, TransposedViewIsWrittenInLogicalOrderAndReadBackWithItsStrides) {
  // Storage holds a 3 x 2 matrix; the view reads it transposed as 2 x 3.
  const NDArray storage = NDArray::fromScalars<float>({1, 4, 2, 5, 3, 6}, {3, 2});
  const NDArrayRawView transposed(NDArrayUnownedView::unchecked(
      {storage.storage().baseAddress(), storage.storage().offset()}, ScalarType::float32, {2, 3}, {1, 2}, {1, 1}));
  ASSERT_EQ(floatsOf(transposed), (std::vector<float>{1, 2, 3, 4, 5, 6}));

  TemporaryDirectory directory;
  serialize(transposed, directory.path(), "t", Format::numpy);
  EXPECT_EQ(slice(readFile(directory.pathOf("t.npy")), 128, 24), floatBytes({1, 2, 3, 4, 5, 6}));

  serialize(transposed, directory.path(), "t", Format::quib);
  const std::vector<std::byte> own = readFile(directory.pathOf("t.quibtensor"));
  ASSERT_EQ(own.size(), 128u + 24u);
  EXPECT_EQ(u64At(own, 32), 2u);
  EXPECT_EQ(u64At(own, 40), 3u);
  EXPECT_EQ(u64At(own, 48), 1u); // strides start at byte 48
  EXPECT_EQ(u64At(own, 56), 2u);
  EXPECT_EQ(u64At(own, 64), 1u); // interleave factors start at byte 64
  EXPECT_EQ(slice(own, 128, 24), floatBytes({1, 2, 3, 4, 5, 6}));

  const NDArray back = deserializeNDArray(directory.pathOf("t.quibtensor"), Format::quib);
  EXPECT_EQ(back.shape(), (DimensionArray{2, 3}));
  EXPECT_EQ(back.strides(), (DimensionArray{1, 2}));
  EXPECT_EQ(floatsOf(back.rawView()), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(TensorFileTest, EveryScalarTypeRoundTripsInTheOwnFormat) {
  TemporaryDirectory directory;
  for (ScalarType type : TarselNumerics::allScalarTypes) {
    SCOPED_TRACE(std::string(TarselNumerics::name(type)));
    NDArray array({2, 3}, type);
    array.mutableRawView(); // unique storage
    const std::span<std::byte> bytes = *array.unownedView().contiguousElements();
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::byte>(0x5A ^ (i * 37));
    // Keep the bits past the last packed element clear.
    if (const int usedBits = (6 * TarselNumerics::bitCount(type)) % 8; usedBits != 0)
      bytes.back() &= static_cast<std::byte>((1u << usedBits) - 1);
    const std::string name = std::string(TarselNumerics::name(type));
    serialize(array, directory.path(), name, Format::quib);
    const std::vector<std::byte> file = readFile(directory.pathOf(name + ".quibtensor"));
    EXPECT_EQ(std::to_integer<uint32_t>(file[20]), TarselNumerics::serializedId(type));
    EXPECT_EQ(slice(file, 128, bytes.size()), std::vector<std::byte>(bytes.begin(), bytes.end()));

    const NDArray back = deserializeNDArray(directory.pathOf(name + ".quibtensor"), Format::quib);
    EXPECT_EQ(back.layout(), array.layout());
    const std::span<std::byte> backBytes = *back.unownedView().contiguousElements();
    EXPECT_EQ(std::vector<std::byte>(backBytes.begin(), backBytes.end()), std::vector<std::byte>(bytes.begin(), bytes.end()));
  }
}

TEST(TensorFileTest, RankZeroRoundTrips) {
  const NDArray scalar = NDArray::fromScalars<float>({2.5f}, {});
  TemporaryDirectory directory;
  serialize(scalar, directory.path(), "s", Format::quib);
  const std::vector<std::byte> file = readFile(directory.pathOf("s.quibtensor"));
  ASSERT_EQ(file.size(), 64u + 4u);
  EXPECT_EQ(u64At(file, 24), 0u);
  const NDArray back = deserializeNDArray(directory.pathOf("s.quibtensor"), Format::quib);
  EXPECT_EQ(back.rank(), 0);
  EXPECT_EQ(back.scalarType(), ScalarType::float32);
  EXPECT_EQ(back.view<float>()._start()[0], 2.5f);
}

TEST(TensorFileTest, PaddedAndInterleavedLayoutsRoundTrip) {
  struct Case {
    const char *name;
    DimensionArray shape;
    DimensionArray strides;
    std::optional<InterleaveLayout> interleave;
  };
  const Case cases[] = {
      {"padded rows", {2, 3}, {4, 1}, std::nullopt},
      {"interleaved", {4, 3}, {}, InterleaveLayout{0, 2}},
      {"empty", {2, 0}, {}, std::nullopt},
  };
  TemporaryDirectory directory;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NDArray array(c.shape, ScalarType::int16, c.strides, c.interleave);
    array.makeStorageUnique();
    ElementOffsetSequence offsets = array.rawView().offsetIterator();
    auto *start = reinterpret_cast<int16_t *>(array.unownedView().startAddress());
    int16_t next = 1;
    while (std::optional<int64_t> offset = offsets.next())
      start[*offset] = next++;
    serialize(array, directory.path(), c.name, Format::quib);
    const NDArray back = deserializeNDArray(directory.pathOf(std::string(c.name) + ".quibtensor"), Format::quib);
    EXPECT_EQ(back.layout(), array.layout());
    EXPECT_EQ(serialize(sharedOf(back), Format::quib), serialize(sharedOf(array), Format::quib));
    // Written in logical order: 1, 2, 3, ...
    const std::vector<std::byte> file = serialize(sharedOf(array), Format::numpy);
    const std::size_t headerSize = 10 + (std::to_integer<std::size_t>(file[8]) | std::to_integer<std::size_t>(file[9]) << 8);
    ASSERT_EQ(file.size(), headerSize + 2 * array.scalarCount());
    for (int64_t i = 0; i < array.scalarCount(); ++i) {
      int16_t value;
      std::memcpy(&value, file.data() + headerSize + 2 * i, 2);
      EXPECT_EQ(value, i + 1);
    }
  }
}

TEST(TensorFileTest, BroadcastViewIsWrittenExpanded) {
  const NDArray row = NDArray::fromScalars<float>({7, 8, 9}, {3});
  const NDArrayRawView broadcast(NDArrayUnownedView::unchecked(
      {row.storage().baseAddress(), row.storage().offset()}, ScalarType::float32, {2, 3}, {0, 1}, {1, 1}));
  std::vector<std::vector<std::byte>> parts;
  serialize(broadcast, Format::numpy, [&](std::span<const std::byte> bytes) { parts.emplace_back(bytes.begin(), bytes.end()); });
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].size(), 128u);
  EXPECT_EQ(parts[1], floatBytes({7, 8, 9, 7, 8, 9}));
}

TEST(TensorFileTest, BytesHandlerReceivesHeaderThenElements) {
  const NDArray array = NDArray::fromScalars<float>({1, 2, 3}, {3});
  std::vector<std::vector<std::byte>> parts;
  serialize(array, Format::quib, [&](std::span<const std::byte> bytes) { parts.emplace_back(bytes.begin(), bytes.end()); });
  const std::vector<std::byte> whole = serialize(sharedOf(array), Format::quib);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], slice(whole, 0, 64));
  EXPECT_EQ(parts[1], floatBytes({1, 2, 3}));

  parts.clear();
  serialize(NDArray({0, 4}, ScalarType::float32), Format::numpy,
            [&](std::span<const std::byte> bytes) { parts.emplace_back(bytes.begin(), bytes.end()); });
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_TRUE(parts[1].empty());

  struct HandlerFailure {};
  EXPECT_THROW(serialize(array, Format::numpy, [](std::span<const std::byte>) { throw HandlerFailure{}; }),
               HandlerFailure);
}

TEST(TensorFileTest, LayoutsWithoutFileFormAreRefused) {
  const NDArray array = NDArray::fromScalars<float>({1, 2, 3, 4, 5, 6}, {2, 3});
  const NDArray reordered(NDArrayLayout(ScalarType::float32, {2, 3}, {3, 1}, {1, 1}, {1, 0}), array.storage());
  const std::string ordering = "Unsupported tensor layout for serialization: Non-trivial ordering is not supported.";
  EXPECT_EQ(writeFailure([&] { serialize(reordered, Format::quib, [](std::span<const std::byte>) {}); }), ordering);
  TemporaryDirectory directory;
  EXPECT_EQ(writeFailure([&] { serialize(reordered, directory.path(), "r", Format::numpy); }), ordering);

  // A shared array's ordering is not consulted.
  EXPECT_EQ(serialize(SharedNDArray(reordered.storage(), reordered.layout()), Format::numpy).size(), 128u + 24u);

  const NDArrayRawView reversed(NDArrayUnownedView::unchecked(
      {array.storage().baseAddress(), array.storage().offset() + 20}, ScalarType::float32, {6}, {-1}, {1}));
  EXPECT_EQ(writeFailure([&] { serialize(reversed, Format::quib, [](std::span<const std::byte>) {}); }),
            "Unsupported tensor layout for serialization: Negative strides are not supported.");
}

TEST(TensorFileTest, ExistingFileIsNeitherReplacedNorTouched) {
  TemporaryDirectory directory;
  const std::string path = directory.pathOf("x.npy");
  writeBytes(path, bytesOf({1, 2, 3}));
  const NDArray array = NDArray::fromScalars<float>({1}, {1});
  EXPECT_EQ(writeFailure([&] { serialize(array, directory.path(), "x", Format::numpy); }),
            "Failed to write file: File already exists at: " + path);
  EXPECT_EQ(readFile(path), bytesOf({1, 2, 3}));
}

TEST(TensorFileTest, FileNameMustStayInsideTheDirectory) {
  TemporaryDirectory directory;
  const NDArray array = NDArray::fromScalars<float>({1}, {1});
  for (const char *name : {"../escape", "sub/file", "..", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(writeFailure([&] { serialize(array, directory.path(), name, Format::quib); }),
              std::string("Failed to write file: Invalid file name: ") + name);
  }
}

TEST(TensorFileTest, MissingDirectoryFailsCreation) {
  TemporaryDirectory directory;
  const std::string missing = directory.pathOf("missing");
  const NDArray array = NDArray::fromScalars<float>({1}, {1});
  EXPECT_EQ(writeFailure([&] { serialize(array, missing, "a", Format::quib); }),
            "Failed to write file: File failed to be created at: " + missing + "/a.quibtensor");
}

TEST(TensorFileTest, FailedWriteRemovesTheFileSoARetrySucceeds) {
  TemporaryDirectory directory;
  const NDArray array(DimensionArray{4096}, ScalarType::float32);
  const std::string path = directory.pathOf("big.quibtensor");

  // Limit the size of files this process may write, so that the element
  // bytes fail to reach the disk.
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = original;
  limited.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string failure = writeFailure([&] { serialize(array, directory.path(), "big", Format::quib); });
  setrlimit(RLIMIT_FSIZE, &original);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(failure.rfind("Failed to write file: Could not write " + path + ": ", 0), 0u) << failure;
  EXPECT_FALSE(std::filesystem::exists(path));
  serialize(array, directory.path(), "big", Format::quib);
  EXPECT_EQ(std::filesystem::file_size(path), 64u + 4096u * 4u);
}

TEST(TensorFileTest, ReaderRefusesOtherFormatsAndMissingFiles) {
  TemporaryDirectory directory;
  EXPECT_EQ(readFailure([&] { deserializeNDArray(directory.pathOf("a.npy"), Format::numpy); }),
            "Unsupported deserialization format: numpy");
  const std::string missing = directory.pathOf("none.quibtensor");
  const std::string text = readFailure([&] { deserializeNDArray(missing, Format::quib); });
  EXPECT_EQ(text.rfind("Failed to read file: Could not memory-map file at " + missing + ": ", 0), 0u) << text;
}

TEST(TensorFileTest, ReaderRefusesBrokenFilesWithTheirReason) {
  // A valid rank-2 int16 file of shape [2, 3] to break in one place each.
  const std::vector<std::byte> valid = serialize(sharedOf(NDArray({2, 3}, ScalarType::int16)), Format::quib);
  ASSERT_EQ(valid.size(), 128u + 12u);
  using Edit = std::function<void(std::vector<std::byte> &)>;
  struct Case {
    const char *what;
    Edit edit;
    std::string expected;
  };
  const Case cases[] = {
      {"31 bytes", [](auto &b) { b.resize(31); }, "Invalid tensor header: File too small to contain valid QUIB header"},
      {"magic", [](auto &b) { b[3] = std::byte{'X'}; }, "Invalid tensor header: Invalid magic number"},
      {"byte 10", [](auto &b) { b[10] = std::byte{1}; }, "Invalid tensor header: Invalid magic number"},
      {"version", [](auto &b) { b[16] = std::byte{2}; }, "Invalid tensor header: Unsupported version: 2"},
      {"type code", [](auto &b) { b[20] = std::byte{35}; }, "Unsupported scalar type with ID: 35"},
      {"rank 9", [](auto &b) { putU64(b, 24, 9); }, "Invalid tensor header: Invalid rank: 9"},
      {"rank 2^63", [](auto &b) { putU64(b, 24, uint64_t{1} << 63); },
       "Invalid tensor header: Invalid rank: 9223372036854775808"},
      {"short header", [](auto &b) { b.resize(100); }, "Invalid tensor header: File too small for rank 2 tensor"},
      {"short data", [](auto &b) { b.pop_back(); },
       "Corrupted tensor data: Insufficient tensor data: expected 140 bytes, got 139"},
      {"negative dimension", [](auto &b) { putU64(b, 32, ~uint64_t{0}); },
       "Invalid tensor header: Invalid dimension: 18446744073709551615"},
      {"zero stride", [](auto &b) { putU64(b, 48, 0); }, "Invalid tensor header: Invalid stride: 0"},
      {"negative stride", [](auto &b) { putU64(b, 56, uint64_t{1} << 63); },
       "Invalid tensor header: Invalid stride: 9223372036854775808"},
      {"zero interleave", [](auto &b) { putU64(b, 64, 0); }, "Invalid tensor header: Invalid interleave factor: 0"},
      {"element count overflow", [](auto &b) { putU64(b, 32, uint64_t{1} << 62); putU64(b, 40, 4); },
       "Invalid tensor header: Element count overflows 64-bit integers"},
      {"byte count overflow", [](auto &b) { putU64(b, 32, uint64_t{1} << 61); putU64(b, 40, 2); },
       "Invalid tensor header: Element data size overflows 64-bit integers"},
      {"huge stride", [](auto &b) { putU64(b, 48, uint64_t{1} << 40); },
       "Corrupted tensor data: Layout spreads 12 bytes of elements over 2199023255558 bytes"},
  };
  TemporaryDirectory directory;
  const std::string path = directory.pathOf("broken.quibtensor");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::byte> bytes = valid;
    c.edit(bytes);
    writeBytes(path, bytes);
    EXPECT_EQ(readFailure([&] { deserializeNDArray(path, Format::quib); }), c.expected);
  }
}

TEST(TensorFileTest, ReaderRefusesLayoutsTheArrayLayerRefuses) {
  // Interleave factor 2 on an extent of 3.
  std::vector<std::byte> bytes = serialize(sharedOf(NDArray({3}, ScalarType::uint8)), Format::quib);
  putU64(bytes, 48, 2);
  TemporaryDirectory directory;
  const std::string path = directory.pathOf("i.quibtensor");
  writeBytes(path, bytes);
  const std::string text = readFailure([&] { deserializeNDArray(path, Format::quib); });
  EXPECT_EQ(text.rfind("Invalid tensor header: ", 0), 0u) << text;
}

TEST(TensorFileTest, ReaderIgnoresBytesPastTheElements) {
  std::vector<std::byte> bytes = serialize(sharedOf(NDArray::fromScalars<float>({3, 4}, {2})), Format::quib);
  bytes.push_back(std::byte{0xEE});
  TemporaryDirectory directory;
  writeBytes(directory.pathOf("e.quibtensor"), bytes);
  const NDArray back = deserializeNDArray(directory.pathOf("e.quibtensor"), Format::quib);
  EXPECT_EQ(floatsOf(back.rawView()), (std::vector<float>{3, 4}));
}
