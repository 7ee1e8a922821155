// Elements attributes and typed resources made from raw bytes: dense or
// splat for small and uniform data, content-keyed mapped blobs otherwise.

#include "TarselDialectTestSupport.h"

#include "compiler/dialects/tarsel/TarselResources.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "llvm/Support/MemoryBuffer.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

template <typename T>
ArrayRef<char> bytesOf(const std::vector<T> &values) {
  return ArrayRef<char>(reinterpret_cast<const char *>(values.data()),
                        values.size() * sizeof(T));
}

struct Mapping {
  std::string perms;
  /// Empty for anonymous memory.
  std::string path;
};

/// The mapping of /proc/self/maps that contains `address`.
Mapping mappingOf(const void *address) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  auto target = reinterpret_cast<uintptr_t>(address);
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    fields >> range >> perms >> offset >> device >> inode;
    std::getline(fields, path);
    size_t dash = range.find('-');
    uintptr_t begin = std::stoull(range.substr(0, dash), nullptr, 16);
    uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (target >= begin && target < end) {
      size_t start = path.find_first_not_of(' ');
      return {perms, start == std::string::npos ? std::string()
                                                : path.substr(start)};
    }
  }
  return {"", "<unmapped>"};
}

std::string mappingPathOf(const void *address) {
  return mappingOf(address).path;
}

class ResourcesTest : public ModelDialectTest {
protected:
  ShapedType tensorOf(ArrayRef<int64_t> shape, Type element) {
    return RankedTensorType::get(shape, element);
  }

  ElementsAttr make(ShapedType type, ArrayRef<char> data) {
    return makeElementsAttrFromData(errorAtUnknown(), type, data);
  }

  /// The bytes of the blob behind a dense resource attribute.
  ArrayRef<char> blobBytes(ElementsAttr attr) {
    auto resource = cast<DenseResourceElementsAttr>(attr);
    AsmResourceBlob *blob = resource.getRawHandle().getBlob();
    EXPECT_NE(blob, nullptr);
    return blob ? blob->getData() : ArrayRef<char>();
  }
};

TEST_F(ResourcesTest, UniformFloatsBecomeASplatAndOneChangeAResource) {
  ShapedType type = tensorOf({300}, Float32Type::get(&context));
  std::vector<float> values(300, 1.0f);

  auto splat = dyn_cast_or_null<DenseElementsAttr>(make(type, bytesOf(values)));
  ASSERT_TRUE(splat);
  EXPECT_TRUE(splat.isSplat());
  EXPECT_EQ(splat.getSplatValue<float>(), 1.0f);

  values[137] = 2.0f;
  ElementsAttr resource = make(type, bytesOf(values));
  ASSERT_TRUE(isa_and_nonnull<DenseResourceElementsAttr>(resource));
  auto handle = cast<DenseResourceElementsAttr>(resource).getRawHandle();
  EXPECT_TRUE(handle.getKey().starts_with("resource_")) << handle.getKey().str();
  EXPECT_EQ(blobBytes(resource), bytesOf(values));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(blobBytes(resource).data()) % 16, 0u);
  EXPECT_TRUE(messages.empty());
}

TEST_F(ResourcesTest, SmallTensorsStayDenseWhateverTheirContent) {
  ShapedType type = tensorOf({200}, IntegerType::get(&context, 32));
  std::vector<int32_t> values(200);
  for (int32_t i = 0; i < 200; ++i)
    values[i] = i * 7 - 300;
  auto dense = dyn_cast_or_null<DenseElementsAttr>(make(type, bytesOf(values)));
  ASSERT_TRUE(dense);
  EXPECT_FALSE(dense.isSplat());
  std::vector<int32_t> read;
  for (APInt value : dense.getValues<APInt>())
    read.push_back(static_cast<int32_t>(value.getSExtValue()));
  EXPECT_EQ(read, values);
}

TEST_F(ResourcesTest, PackedSubByteData) {
  ShapedType type = tensorOf({16}, IntegerType::get(&context, 4));
  std::vector<uint8_t> packed(8, 0x55); // sixteen 4-bit fives

  auto splat = dyn_cast_or_null<DenseElementsAttr>(make(type, bytesOf(packed)));
  ASSERT_TRUE(splat);
  ASSERT_TRUE(splat.isSplat());
  EXPECT_EQ(splat.getSplatValue<APInt>().getZExtValue(), 5u);

  // Element 9 is the high nibble of byte 4.
  packed[4] = 0x35;
  ElementsAttr resource = make(type, bytesOf(packed));
  ASSERT_TRUE(isa_and_nonnull<DenseResourceElementsAttr>(resource));
  EXPECT_EQ(blobBytes(resource), bytesOf(packed));
}

TEST_F(ResourcesTest, PackedElementsThatStraddleBytesAreCompared) {
  // Eight 3-bit elements, all 6, in three bytes; element 2 straddles bytes 0
  // and 1.
  ShapedType type = tensorOf({8}, IntegerType::get(&context, 3));
  uint32_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= 6u << (3 * i);
  std::vector<uint8_t> packed = {static_cast<uint8_t>(bits),
                                 static_cast<uint8_t>(bits >> 8),
                                 static_cast<uint8_t>(bits >> 16)};
  auto splat = dyn_cast_or_null<DenseElementsAttr>(make(type, bytesOf(packed)));
  ASSERT_TRUE(splat && splat.isSplat());
  EXPECT_EQ(splat.getSplatValue<APInt>().getZExtValue(), 6u);

  packed[1] ^= 0x01; // bit 8: the top bit of element 2
  EXPECT_TRUE(isa_and_nonnull<DenseResourceElementsAttr>(make(type, bytesOf(packed))));
}

TEST_F(ResourcesTest, BooleansAreOneBytePerElement) {
  ShapedType type = tensorOf({1000}, IntegerType::get(&context, 1));
  std::vector<uint8_t> values(1000, 1);
  auto splat = dyn_cast_or_null<DenseElementsAttr>(make(type, bytesOf(values)));
  ASSERT_TRUE(splat && splat.isSplat());
  EXPECT_TRUE(splat.getSplatValue<bool>());

  values[999] = 0;
  ElementsAttr resource = make(type, bytesOf(values));
  ASSERT_TRUE(isa_and_nonnull<DenseResourceElementsAttr>(resource));
  EXPECT_EQ(blobBytes(resource).size(), 1000u);
}

TEST_F(ResourcesTest, EqualBytesShareOneBlob) {
  ShapedType type = tensorOf({300}, IntegerType::get(&context, 32));
  std::vector<int32_t> values(300);
  for (int32_t i = 0; i < 300; ++i)
    values[i] = i;
  ElementsAttr first = make(type, bytesOf(values));
  ElementsAttr second = make(type, bytesOf(values));
  ASSERT_TRUE(isa_and_nonnull<DenseResourceElementsAttr>(first));
  EXPECT_EQ(first, second);
  EXPECT_EQ(blobBytes(first).data(), blobBytes(second).data());
}

uint64_t collidingHash(ArrayRef<char>) { return 42; }

TEST_F(ResourcesTest, DifferentBytesUnderOneKeyKeepTheirOwnBlobs) {
  ResourceHashFn previous =
      setResourceHashForTesting(&collidingHash);
  ShapedType type = tensorOf({300}, IntegerType::get(&context, 32));
  std::vector<int32_t> a(300), b(300);
  for (int32_t i = 0; i < 300; ++i) {
    a[i] = i;
    b[i] = -i;
  }
  ElementsAttr first = make(type, bytesOf(a));
  ElementsAttr second = make(type, bytesOf(b));
  ElementsAttr again = make(type, bytesOf(a));
  ElementsAttr againSecond = make(type, bytesOf(b));
  setResourceHashForTesting(previous);

  ASSERT_TRUE(isa_and_nonnull<DenseResourceElementsAttr>(first));
  ASSERT_TRUE(isa_and_nonnull<DenseResourceElementsAttr>(second));
  EXPECT_EQ(cast<DenseResourceElementsAttr>(first).getRawHandle().getKey(),
            "resource_42");
  EXPECT_NE(first, second);
  EXPECT_EQ(blobBytes(first), bytesOf(a));
  EXPECT_EQ(blobBytes(second), bytesOf(b));
  EXPECT_EQ(again, first);
  EXPECT_EQ(againSecond, second);
}

TEST_F(ResourcesTest, RefusedInputs) {
  Type f32 = Float32Type::get(&context);
  struct Case {
    const char *name;
    ShapedType type;
    size_t length;
    std::string message;
  };
  std::vector<Case> cases = {
      {"dynamic shape", RankedTensorType::get({ShapedType::kDynamic}, f32), 4,
       "cannot create an ElementsAttr for a type without a static shape: "
       "tensor<?xf32>"},
      {"short resource buffer", tensorOf({300}, f32), 1196, "invalid raw buffer"},
      // One element does not stand for a whole tensor.
      {"one element for many", tensorOf({400}, f32), 4, "invalid raw buffer"},
      {"long dense buffer", tensorOf({3}, f32), 16, "invalid raw buffer"},
      {"short packed buffer", tensorOf({16}, IntegerType::get(&context, 4)), 7,
       "invalid raw buffer"},
      {"short boolean buffer", tensorOf({300}, IntegerType::get(&context, 1)),
       299, "invalid raw buffer"},
      {"index elements", tensorOf({2}, IndexType::get(&context)), 16,
       "expected an integer or floating-point element type, got index"},
  };
  std::vector<char> bytes(2048, 3);
  for (const Case &c : cases) {
    messages.clear();
    EXPECT_FALSE(make(c.type, ArrayRef<char>(bytes.data(), c.length))) << c.name;
    EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.name;
  }
}

TEST_F(ResourcesTest, LargePayloadsMapADeletedTemporaryFile) {
  constexpr size_t kCount = 10u * 1024u * 1024u; // 40 MiB of f32
  std::vector<float> values(kCount, 0.0f);
  values[5] = 1.0f;
  ShapedType type = tensorOf({static_cast<int64_t>(kCount)},
                             Float32Type::get(&context));
  ElementsAttr attr = make(type, bytesOf(values));
  ASSERT_TRUE(isa_and_nonnull<DenseResourceElementsAttr>(attr));
  ArrayRef<char> bytes = blobBytes(attr);
  EXPECT_EQ(bytes, bytesOf(values));
  std::string path = mappingPathOf(bytes.data());
  EXPECT_NE(path.find("mlir-resource"), std::string::npos) << path;
  EXPECT_NE(path.find("(deleted)"), std::string::npos) << path;
}

TEST_F(ResourcesTest, LargePayloadsUseAnonymousMemoryWhenDescriptorsRunShort) {
  // Lower the soft limit so that the descriptors already open are 95 % of it.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  unsigned open = 0;
  for (int fd = 0; fd < 4096; ++fd)
    if (::fcntl(fd, F_GETFD) != -1)
      ++open;
  // The directory listing itself holds one descriptor while it counts.
  struct rlimit reduced = saved;
  reduced.rlim_cur = static_cast<rlim_t>((open + 1) / 0.95);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &reduced), 0);

  std::vector<char> payload(kFileBackedResourceThreshold + 8u * 1024u * 1024u);
  for (size_t i = 0; i < payload.size(); i += 4096)
    payload[i] = static_cast<char>(i / 4096);
  std::optional<AsmResourceBlob> blob =
      makeMappedResourceBlob(errorAtUnknown(), payload);
  ::setrlimit(RLIMIT_NOFILE, &saved);

  ASSERT_TRUE(blob.has_value());
  EXPECT_EQ(blob->getData(), ArrayRef<char>(payload));
  EXPECT_FALSE(blob->isMutable());
  EXPECT_EQ(mappingPathOf(blob->getData().data()), "");
}

TEST_F(ResourcesTest, SmallBlobsAreReadOnlyAnonymousMemory) {
  std::vector<char> payload(100, 7);
  std::optional<AsmResourceBlob> blob =
      makeMappedResourceBlob(errorAtUnknown(), payload);
  ASSERT_TRUE(blob.has_value());
  EXPECT_EQ(blob->getData(), ArrayRef<char>(payload));
  EXPECT_EQ(blob->getDataAlignment(), 16u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(blob->getData().data()) % 16, 0u);
  Mapping mapping = mappingOf(blob->getData().data());
  EXPECT_EQ(mapping.path, "");
  EXPECT_EQ(mapping.perms.substr(0, 2), "r-") << mapping.perms;
}

TEST_F(ResourcesTest, MemoryBlocksBecomeTheBlobStorage) {
  auto allocate = [](ArrayRef<char> bytes) {
    std::error_code error;
    llvm::sys::MemoryBlock block = llvm::sys::Memory::allocateMappedMemory(
        bytes.size(), nullptr,
        llvm::sys::Memory::MF_READ | llvm::sys::Memory::MF_WRITE, error);
    EXPECT_FALSE(error);
    std::memcpy(block.base(), bytes.data(), bytes.size());
    return llvm::sys::OwningMemoryBlock(block);
  };
  std::vector<int32_t> values(300);
  for (int32_t i = 0; i < 300; ++i)
    values[i] = 3 * i;
  ShapedType type = tensorOf({300}, IntegerType::get(&context, 32));

  llvm::sys::OwningMemoryBlock block = allocate(bytesOf(values));
  const void *base = block.getMemoryBlock().base();
  ElementsAttr first = makeElementsAttrFromMemoryBlock(
      errorAtUnknown(), type, std::move(block), bytesOf(values).size());
  ASSERT_TRUE(isa_and_nonnull<DenseResourceElementsAttr>(first));
  EXPECT_EQ(blobBytes(first).data(), base);

  // Equal bytes in another block find the stored blob; that block is freed.
  ElementsAttr second = makeElementsAttrFromMemoryBlock(
      errorAtUnknown(), type, allocate(bytesOf(values)), bytesOf(values).size());
  EXPECT_EQ(second, first);
  // Equal bytes given as data find it too.
  EXPECT_EQ(make(type, bytesOf(values)), first);
}

TEST_F(ResourcesTest, TypedResources) {
  Type type = IntegerType::get(&context, 32);
  std::vector<char> payload = {1, 2, 3, 4, 5};

  messages.clear();
  EXPECT_FALSE(makeTypedResourceAttrFromData(errorAtUnknown(), Type(), payload));
  EXPECT_EQ(messages, std::vector<std::string>{"type cannot be null"});

  TypedResourceAttr attr =
      makeTypedResourceAttrFromData(errorAtUnknown(), type, payload);
  ASSERT_TRUE(attr);
  EXPECT_EQ(attr.getType(), type);
  EXPECT_EQ(attr.getData(), ArrayRef<char>(payload));
  EXPECT_EQ(cast<BlobAttr>(attr).getData(), ArrayRef<char>(payload));
  EXPECT_TRUE(attr.getRawHandle().getKey().starts_with("resource_"));
  EXPECT_EQ(makeTypedResourceAttrFromData(errorAtUnknown(), type, payload), attr);
}

TEST_F(ResourcesTest, TypedResourceWithoutBlobHasNoData) {
  auto &manager = DenseResourceElementsHandle::getManagerInterface(&context);
  TypedResourceHandle handle = manager.insert("empty_entry");
  auto attr = TypedResourceAttr::get(&context, NoneType::get(&context), handle);
  EXPECT_TRUE(attr.getData().empty());
}

} // namespace
} // namespace TarselModelDialectTests
