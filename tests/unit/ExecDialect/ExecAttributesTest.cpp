// The attributes of the execution dialect: the layouts' answers as memref
// layouts, uniquing, and the calling-convention keywords.

#include "ExecDialectTestSupport.h"

#include "mlir/IR/BuiltinTypes.h"

#include <optional>

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

namespace ExecDialectTests {
namespace {

class ExecAttributesTest : public ExecDialectTest {
protected:
  static std::string str(AffineMap map) {
    std::string text;
    llvm::raw_string_ostream os(text);
    map.print(os);
    return text;
  }
};

TEST_F(ExecAttributesTest, MemoryLayoutMapsAndIdentity) {
  struct Case {
    const char *layout;
    bool identity;
    const char *map;
  };
  const Case cases[] = {
      {"#exec<memory_layout ordering: (0, 1)>", true, "(d0, d1) -> (d0, d1)"},
      // The ordering does not enter the map.
      {"#exec<memory_layout ordering: (1, 0)>", false, "(d0, d1) -> (d0, d1)"},
      {"#exec<memory_layout ordering: (0, 1) strides: (?x8x1)>", false,
       "(d0, d1) -> (d0 * 8 + d1)"},
      {"#exec<memory_layout ordering: (0, 1) strides: (16x?x1)>", false,
       "(d0, d1)[s0] -> (d0 * s0 + d1)"},
      // Strides of another length than rank + 1 are not strides of the map.
      {"#exec<memory_layout ordering: (0, 1) strides: (8x1)>", true,
       "(d0, d1) -> (d0, d1)"},
      {"#exec<memory_layout ordering: (0, 1) alignments: (1, 64)>", false,
       "(d0, d1) -> (d0, d1)"},
      // One alignment for two dimensions is not present.
      {"#exec<memory_layout ordering: (0, 1) alignments: (64)>", true,
       "(d0, d1) -> (d0, d1)"},
      {"#exec<memory_layout ordering: (0, 1) interleave: (1x4)>", false,
       "(d0, d1) -> (d0, d1)"},
      // Rank 0: the empty alignment list has rank entries.
      {"#exec.memory_layout", false, "() -> ()"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.layout);
    auto layout = parseAttr<MemoryLayoutAttr>(c.layout);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout.isIdentity(), c.identity);
    EXPECT_EQ(str(layout.getAffineMap()), c.map);
  }
}

TEST_F(ExecAttributesTest, StridedLayoutGivesMemrefStrides) {
  auto layout = parseAttr<MemoryLayoutAttr>(
      "#exec<memory_layout ordering: (0, 1) strides: (32x8x1)>");
  ASSERT_TRUE(layout);
  auto memref = MemRefType::get({4, 8}, Float32Type::get(&context), layout);
  SmallVector<int64_t> strides;
  int64_t offset = -1;
  ASSERT_TRUE(succeeded(memref.getStridesAndOffset(strides, offset)));
  EXPECT_EQ(strides, (SmallVector<int64_t>{8, 1}));
  EXPECT_EQ(offset, 0);
  // The first stride entry is the buffer's element count, not a stride.
  EXPECT_EQ(layout.getStrides()[0], 32);
}

TEST_F(ExecAttributesTest, MemoryLayoutBuildersAndUniquing) {
  auto fromOrdering = MemoryLayoutAttr::get(&context, ArrayRef<int32_t>{1, 0});
  EXPECT_EQ(fromOrdering, parseAttr<MemoryLayoutAttr>("#exec<memory_layout ordering: (1, 0)>"));
  EXPECT_TRUE(fromOrdering.getAlignments().empty());
  EXPECT_TRUE(fromOrdering.getStrides().empty());
  auto full = MemoryLayoutAttr::get(&context, ArrayRef<int32_t>{0}, ArrayRef<int64_t>{64},
                                    ArrayRef<int64_t>{1},
                                    ArrayRef<int64_t>{ShapedType::kDynamic, 1});
  EXPECT_EQ(full, parseAttr<MemoryLayoutAttr>(
                      "#exec<memory_layout ordering: (0) alignments: (64) "
                      "interleave: (1) strides: (?x1)>"));
  // Nothing is checked: an ordering that is no permutation is kept.
  EXPECT_TRUE(MemoryLayoutAttr::get(&context, ArrayRef<int32_t>{3, 3}));
}

TEST_F(ExecAttributesTest, SparseEncodingIsAnIdentityOfItsDenseRank) {
  auto encoding = parseAttr<SparseEncodingAttr>(
      "#exec.sparse_tensor_encoding<1 : i32, numNonZero = 12, blockSize = [2, 2], "
      "denseShape = [8, 8, 2]>");
  ASSERT_TRUE(encoding);
  EXPECT_TRUE(encoding.isIdentity());
  EXPECT_EQ(str(encoding.getAffineMap()), "(d0, d1, d2) -> (d0, d1, d2)");
  EXPECT_EQ(encoding.getCompressionScheme().getValue(), tarsel::CompressionScheme::coo);
  EXPECT_EQ(encoding.getNumNonZero(), std::optional<uint64_t>(12));
  EXPECT_EQ(encoding.getPosWidth(), 32u);
  EXPECT_EQ(encoding.getBlockSize(), (ArrayRef<uint64_t>{2, 2}));
  EXPECT_EQ(encoding.getDenseShape(), (ArrayRef<int64_t>{8, 8, 2}));
}

TEST_F(ExecAttributesTest, SparseEncodingDefaultsAreTheSameAttribute) {
  auto implicit = parseAttr<SparseEncodingAttr>(
      "#exec.sparse_tensor_encoding<0 : i32, denseShape = [4, 4]>");
  auto spelled = parseAttr<SparseEncodingAttr>(
      "#exec.sparse_tensor_encoding<0 : i32, numNonZero = , posWidth = 32, "
      "crdWidth = 32, denseShape = [4, 4]>");
  ASSERT_TRUE(implicit);
  EXPECT_EQ(implicit, spelled);
  EXPECT_FALSE(implicit.getNumNonZero().has_value());
  // A count of zero is a count.
  auto zero = parseAttr<SparseEncodingAttr>(
      "#exec.sparse_tensor_encoding<0 : i32, numNonZero = 0, denseShape = [4, 4]>");
  EXPECT_NE(zero, implicit);
}

TEST_F(ExecAttributesTest, CallingConventionKeywords) {
  EXPECT_EQ(stringifyCallingConventions(CallingConventions::alloc_return), "alloc_return");
  EXPECT_EQ(stringifyCallingConventions(CallingConventions::copy_return), "copy_return");
  EXPECT_EQ(stringifyCallingConventions(static_cast<CallingConventions>(2)), "");
  EXPECT_EQ(symbolizeCallingConventions("copy_return"), CallingConventions::copy_return);
  EXPECT_EQ(symbolizeCallingConventions("copy"), std::nullopt);
  EXPECT_EQ(symbolizeCallingConventions(uint64_t(0)), CallingConventions::alloc_return);
  EXPECT_EQ(symbolizeCallingConventions(uint64_t(2)), std::nullopt);
  auto attr = CallingConventionsAttr::get(&context, CallingConventions::copy_return);
  EXPECT_EQ(attr, parseAttr<CallingConventionsAttr>("#exec.calling_conventions<copy_return>"));
  EXPECT_EQ(attr.getValue(), CallingConventions::copy_return);
}

} // namespace
} // namespace ExecDialectTests
