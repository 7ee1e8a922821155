// Damaged tensor files: every file made by flipping, overwriting or cutting
// bytes of valid files is either read back or refused with the reader's own
// error, never a crash or an out-of-bounds access (run it under the
// sanitizers). The damage is deterministic, so a failure reproduces.

#include "TarselRuntime/Debugging/TensorFile.h"

#include "tests/support/BuiltFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using namespace TarselRuntime;

namespace {

using Format = NDArraySerializationFormat;

void writeBytes(const std::string &path, const std::vector<std::byte> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// Reads the file; an array that comes back must be whole, so every one of
/// its elements is walked by encoding it again.
void readDamaged(const std::string &path, const std::vector<std::byte> &bytes, const std::string &what) {
  writeBytes(path, bytes);
  try {
    const NDArray array = deserializeNDArray(path, Format::quib);
    const std::vector<std::byte> again = serialize(SharedNDArray(array.storage(), array.layout()), Format::quib);
    EXPECT_LE(again.size(), bytes.size()) << what;
  } catch (const NDArrayDeserializationError &) {
  } catch (const std::exception &error) {
    ADD_FAILURE() << what << ": unexpected error type: " << error.what();
  }
}

std::vector<std::vector<std::byte>> validFiles() {
  std::vector<std::vector<std::byte>> files;
  const auto add = [&](const NDArray &array) {
    files.push_back(serialize(SharedNDArray(array.storage(), array.layout()), Format::quib));
  };
  add(NDArray::fromScalars<float>({1.5f}, {}));
  add(NDArray({2, 3}, ScalarType::int16, {1, 2}));
  add(NDArray({4, 3, 2}, ScalarType::uint8, {}, InterleaveLayout{0, 2}));
  add(NDArray({3, 5}, ScalarType::int4));
  add(NDArray({2, 2}, ScalarType::cfloat64, {4, 1}));
  return files;
}

/// The bytes the reader interprets: the byte after the magic letters and
/// the fields from the version to the last interleave factor. Padding and
/// element values never steer it.
std::vector<std::size_t> fieldPositions(const std::vector<std::byte> &file) {
  uint64_t rank = 0;
  for (std::size_t i = 0; i < 8; ++i)
    rank |= static_cast<uint64_t>(std::to_integer<uint8_t>(file[24 + i])) << (8 * i);
  std::vector<std::size_t> positions{10};
  for (std::size_t p = 16; p < 32 + 24 * rank; ++p)
    positions.push_back(p);
  return positions;
}

} // namespace

TEST(TensorFileFuzzTest, DamagedFieldsNeverBreakTheReader) {
  TarselTestSupport::TemporaryDirectory directory;
  const std::string path = directory.pathOf("damaged.quibtensor");
  for (const std::vector<std::byte> &valid : validFiles())
    for (std::size_t position : fieldPositions(valid)) {
      for (int bit = 0; bit < 8; ++bit) {
        std::vector<std::byte> bytes = valid;
        bytes[position] ^= static_cast<std::byte>(1 << bit);
        readDamaged(path, bytes, "byte " + std::to_string(position) + " bit " + std::to_string(bit));
      }
      // Extreme values over the rest of the 64-bit field the byte starts.
      for (int value : {0x00, 0xFF}) {
        std::vector<std::byte> bytes = valid;
        const std::size_t end = position >= 24 ? std::min(bytes.size(), (position / 8 + 1) * 8) : position + 1;
        for (std::size_t p = position; p < end; ++p)
          bytes[p] = static_cast<std::byte>(value);
        readDamaged(path, bytes, "bytes from " + std::to_string(position) + " set to " + std::to_string(value));
      }
    }
}

TEST(TensorFileFuzzTest, CutFilesNeverBreakTheReader) {
  TarselTestSupport::TemporaryDirectory directory;
  const std::string path = directory.pathOf("damaged.quibtensor");
  for (const std::vector<std::byte> &valid : validFiles())
    for (std::size_t length = 0; length < valid.size(); ++length) {
      const std::vector<std::byte> bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
      readDamaged(path, bytes, "length " + std::to_string(length));
    }
}
