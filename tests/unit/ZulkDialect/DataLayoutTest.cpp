// The layout of data segments: record offsets, payload sizes, segment sizes
// and payload copies in the file layout.

#include "ZulkDialectTestSupport.h"

#include "compiler/dialects/tarsel/ConstantDataCopy.h"

#include "compiler/dialects/exec/ExecDialectBase.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/DialectResourceBlobManager.h"
#include "mlir/IR/Verifier.h"

#include <array>
#include <cstring>

using namespace mlir;
using namespace mlir::zulk;
using mlir::tarsel::copyElementsAttrData;

namespace ZulkDialectTests {
namespace {

class DataLayoutTest : public ZulkDialectTest {
protected:
  /// The first data segment of `body` (the ops of one segment).
  DataSegmentOp segment(llvm::StringRef body) {
    module = parse(("zulk.data_segment {\n" + body + "\n}").str());
    return module ? cast<DataSegmentOp>(module->getBody()->front()) : nullptr;
  }

  /// The only record of a segment holding `record`.
  DataRecordOp record(llvm::StringRef text) {
    DataSegmentOp found = segment(text);
    return found ? cast<DataRecordOp>(found.getRegion().front().front())
                 : nullptr;
  }

  OwningOpRef<ModuleOp> module;
};

TEST_F(DataLayoutTest, RecordsLieAtTheirAlignedOffsets) {
  DataSegmentOp data = segment(R"(
    zulk.data_record array<i8: 1, 2, 3> alignment = 1
    zulk.data_record dense<7> : tensor<8xi8> alignment = 8)");
  ASSERT_TRUE(data);
  EXPECT_EQ(data.getRecordOffsets(), (SmallVector<uint64_t, 6>{0, 8}));
  EXPECT_EQ(data.getSize(), 16u);
}

TEST_F(DataLayoutTest, AlignmentRoundsUpAndKeepsZero) {
  DataRecordOp data = record("zulk.data_record array<i8: 1> alignment = 24");
  ASSERT_TRUE(data);
  const std::array<std::pair<uint64_t, uint64_t>, 5> cases = {
      {{0, 0}, {1, 24}, {23, 24}, {24, 24}, {25, 48}}};
  for (auto [offset, aligned] : cases)
    EXPECT_EQ(data.alignOffset(offset), aligned) << offset;
}

TEST_F(DataLayoutTest, PayloadSizes) {
  struct Case {
    const char *data;
    uint64_t size;
  };
  const Case cases[] = {
      // Signless i1 takes a byte per element; other 1-bit types are packed.
      {"dense<true> : tensor<10xi1>", 10},
      {"dense<1> : tensor<10xui1>", 2},
      {"dense<-1> : tensor<10xsi1>", 2},
      {"dense<(1.0, 2.0)> : tensor<3xcomplex<f32>>", 24},
      {"dense<1> : tensor<3xi4>", 2},
      {"dense<1> : tensor<2x3xi32>", 24},
      {"dense<1> : tensor<2xindex>", 16},
      {"array<i8: 1, 2, 3, 4, 5>", 5},
      {"array<i8>", 0},
      // A strided buffer spans its first stride's elements, whatever its
      // shape.
      {"dense<1.0> : memref<2x3xf32, #exec<memory_layout ordering: (0, 1) "
       "strides: (12x4x1)>>",
       48},
      {"dense<1.0> : memref<2x3xf32, #exec<memory_layout ordering: (0, 1)>>",
       24},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.data);
    DataRecordOp data =
        record(std::string("zulk.data_record ") + c.data + " alignment = 4");
    ASSERT_TRUE(data);
    EXPECT_EQ(data.getDataSize(), c.size);
  }
}

TEST_F(DataLayoutTest, ANegativeExtentIsRefused) {
  // The text form cannot write a negative stride; code can.
  ASSERT_TRUE(segment(""));
  OpBuilder builder(&context);
  builder.setInsertionPointToEnd(&module->getBody()->front().getRegion(0).front());
  auto layout = QUIB::Compiler::Exec::MemoryLayoutAttr::get(
      &context, ArrayRef<int32_t>{0}, {}, {}, ArrayRef<int64_t>{-1, 1});
  auto type = MemRefType::get({2}, Float32Type::get(&context), layout);
  auto data = DataRecordOp::create(builder, UnknownLoc::get(&context),
                                   DenseElementsAttr::get(type, 1.0f), uint64_t(4));
  EXPECT_TRUE(failed(verify(data)));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("'zulk.data_record' op ZULK data record memory "
                              "layout has an invalid extent: ",
                              0),
            0u);
}

TEST_F(DataLayoutTest, SegmentSizeEndsAtTheLastRecord) {
  // Ops that are not records take no space, wherever they stand.
  DataSegmentOp data = segment(R"(
    zulk.data_record array<i8: 1, 2, 3> alignment = 1
    zulk.data_segment {
      zulk.data_record array<i8: 1, 2, 3, 4, 5, 6, 7, 8, 9> alignment = 1
    })");
  ASSERT_TRUE(data);
  EXPECT_EQ(data.getRecordOffsets(), (SmallVector<uint64_t, 6>{0}));
  EXPECT_EQ(data.getSize(), 3u);

  EXPECT_EQ(segment("zulk.data_segment {\n}").getSize(), 0u);
  EXPECT_EQ(segment("").getSize(), 0u);
}

/// A payload and the bytes it is copied as.
struct CopyCase {
  const char *data;
  std::vector<uint8_t> bytes;
};

TEST_F(DataLayoutTest, CopyDataFillsTheFileLayout) {
  const CopyCase cases[] = {
      {"dense<[1, 2, 3]> : tensor<3xi16>", {1, 0, 2, 0, 3, 0}},
      {"dense<[true, false, true]> : tensor<3xi1>", {1, 0, 1}},
      {"dense<true> : tensor<3xi1>", {1, 1, 1}},
      {"dense<[1, 0, 1, 1, 0, 0, 0, 0, 1]> : tensor<9xui1>", {0x0D, 0x01}},
      {"dense<[1, 2, 3]> : tensor<3xi4>", {0x21, 0x03}},
      {"dense<5> : tensor<2xi8>", {5, 5}},
      {"dense<(1, 2)> : tensor<1xcomplex<i8>>", {1, 2}},
      {"dense<1> : tensor<3xui1>", {0x07}},
      {"dense<[0.5, -6.0]> : tensor<2xf4E2M1FN>", {0xF1}},
      {"array<i8: -1, 2>", {0xFF, 2}},
  };
  for (const CopyCase &c : cases) {
    SCOPED_TRACE(c.data);
    DataRecordOp data =
        record(std::string("zulk.data_record ") + c.data + " alignment = 1");
    ASSERT_TRUE(data);
    ASSERT_EQ(data.getDataSize(), c.bytes.size());
    std::vector<uint8_t> buffer(c.bytes.size(), 0xAA);
    ASSERT_TRUE(succeeded(data.copyData(buffer.data(), buffer.size())));
    EXPECT_EQ(buffer, c.bytes);
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(DataLayoutTest, RefusedCopiesWriteNothing) {
  struct Case {
    const char *data;
    size_t size;
    const char *message;
  };
  const Case cases[] = {
      {"dense<[1, 2, 3]> : tensor<3xi16>", 5,
       "The dest size is not large enough for copying DenseElementsAttr"},
      {"array<i8: 1, 2, 3, 4, 5, 6>", 5,
       "The dest size is not large enough for copying DenseArrayAttr"},
      // Elements without a fixed width, or complex parts narrower than a
      // byte, have no file layout.
      {"dense<\"abc\"> : tensor<1x!zulk.reg>", 8,
       "Unsupported attribute type: dense<\"abc\"> : tensor<1x!zulk.reg>"},
      {"dense<(1, 2)> : tensor<2xcomplex<i4>>", 8,
       "Unsupported attribute type: dense<(1,2)> : tensor<2xcomplex<i4>>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.data);
    messages.clear();
    DataRecordOp data =
        record(std::string("zulk.data_record ") + c.data + " alignment = 1");
    ASSERT_TRUE(data);
    std::vector<uint8_t> buffer(c.size, 0xAA);
    EXPECT_TRUE(failed(data.copyData(buffer.data(), buffer.size())));
    EXPECT_EQ(buffer, std::vector<uint8_t>(c.size, 0xAA));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
}

TEST_F(DataLayoutTest, ElementsWithoutAWidthTakeNoBytes) {
  // Their size is 0 rather than a stop in the size computation.
  DataRecordOp strings =
      record("zulk.data_record dense<\"abc\"> : tensor<1x!zulk.reg> alignment = 1");
  ASSERT_TRUE(strings);
  EXPECT_EQ(strings.getDataSize(), 0u);
}

TEST_F(DataLayoutTest, ResourcePayloadsAreCopiedFromTheirBlob) {
  auto type = RankedTensorType::get({4}, IntegerType::get(&context, 8));
  const std::array<char, 4> bytes = {1, 2, 3, 4};
  auto withBlob = DenseResourceElementsAttr::get(
      type, "payload",
      HeapAsmResourceBlob::allocateAndCopyInferAlign(ArrayRef<char>(bytes)));
  std::array<char, 4> buffer{};
  ASSERT_TRUE(succeeded(copyElementsAttrData(UnknownLoc::get(&context), withBlob,
                                             buffer.data(), buffer.size())));
  EXPECT_EQ(buffer, bytes);
  EXPECT_TRUE(failed(copyElementsAttrData(UnknownLoc::get(&context), withBlob,
                                          buffer.data(), 3)));

  auto &manager = DenseResourceElementsHandle::getManagerInterface(&context);
  auto withoutBlob = DenseResourceElementsAttr::get(
      type, manager.insert("empty", std::nullopt));
  EXPECT_TRUE(failed(copyElementsAttrData(UnknownLoc::get(&context),
                                          withoutBlob, buffer.data(), 4)));
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "The dest size is not large enough for copying "
                "DenseResourceElementsAttr",
                "no blob on this op"}));
}

TEST_F(DataLayoutTest, OtherAttributesHaveNoData) {
  std::array<char, 8> buffer{};
  Attribute integer = IntegerAttr::get(IntegerType::get(&context, 32), 3);
  EXPECT_TRUE(failed(copyElementsAttrData(UnknownLoc::get(&context), integer,
                                          buffer.data(), buffer.size())));
  EXPECT_EQ(messages, std::vector<std::string>{"Unsupported attribute type: 3 : i32"});
}

} // namespace
} // namespace ZulkDialectTests
