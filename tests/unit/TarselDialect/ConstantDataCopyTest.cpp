// Copies of constant data into the program file's layout: bit-packed narrow
// elements, one byte per boolean, splats, size refusals that write nothing,
// and resource blobs that never overrun the destination.

#include "compiler/dialects/tarsel/ConstantDataCopy.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinDialect.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectResourceBlobManager.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/AsmParser/AsmParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace mlir;
using mlir::tarsel::copyElementsAttrData;
using mlir::tarsel::copyPackedElements;

namespace {

class ConstantDataCopyTest : public ::testing::Test {
protected:
  ConstantDataCopyTest() {
    handler.emplace(&context, [this](Diagnostic &diagnostic) {
      messages.push_back(diagnostic.str());
      return success();
    });
  }

  Attribute attr(llvm::StringRef text) { return parseAttribute(text, &context); }

  /// Copies `attribute` into a buffer of `size` bytes filled with `fill`,
  /// followed by guard bytes that must stay untouched.
  std::vector<uint8_t> copy(Attribute attribute, size_t size, LogicalResult &result,
                            uint8_t fill = 0) {
    std::vector<uint8_t> buffer(size + kGuard, fill);
    result = copyElementsAttrData(UnknownLoc::get(&context), attribute, buffer.data(), size);
    for (size_t i = size; i < buffer.size(); ++i)
      EXPECT_EQ(buffer[i], fill) << "written past the destination at byte " << i;
    buffer.resize(size);
    return buffer;
  }

  static constexpr size_t kGuard = 16;
  MLIRContext context;
  std::optional<ScopedDiagnosticHandler> handler;
  std::vector<std::string> messages;
};

/// The file layout of `values`, each `width` bits at a stride of `stride`
/// bits: an independent bit-by-bit reference.
std::vector<uint8_t> referenceLayout(const std::vector<uint64_t> &values, unsigned width,
                                     unsigned stride) {
  std::vector<uint8_t> bytes((values.size() * stride + 7) / 8, 0);
  for (size_t i = 0; i < values.size(); ++i)
    for (unsigned bit = 0; bit < width; ++bit)
      if ((values[i] >> bit) & 1)
        bytes[(i * stride + bit) / 8] |= static_cast<uint8_t>(1u << ((i * stride + bit) % 8));
  return bytes;
}

struct LayoutCase {
  const char *attribute;
  std::vector<uint8_t> bytes;
};

TEST_F(ConstantDataCopyTest, ElementsLieInTheFileLayout) {
  const LayoutCase cases[] = {
      {"dense<[true, false, true]> : tensor<3xi1>", {0x01, 0x00, 0x01}},
      {"dense<[1, 0, 1, 1, 0, 0, 0, 0, 1, 1]> : tensor<10xui1>", {0x0D, 0x03}},
      {"dense<[1, 2, 3]> : tensor<3xi4>", {0x21, 0x03}},
      {"dense<1.0> : tensor<4xf32>",
       {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F}},
      {"dense<-1> : tensor<3xsi1>", {0x07}},
      {"dense<true> : tensor<2xi1>", {0x01, 0x01}},
      {"dense<[258, -2]> : tensor<2xi16>", {0x02, 0x01, 0xFE, 0xFF}},
      {"dense<7> : tensor<3xi16>", {7, 0, 7, 0, 7, 0}},
      {"dense<(1.0, 2.0)> : tensor<1xcomplex<f16>>", {0x00, 0x3C, 0x00, 0x40}},
      {"dense<5> : tensor<3xui3>", {0x6D, 0x01}},
      {"array<i16: 1, -1>", {0x01, 0x00, 0xFF, 0xFF}},
  };
  for (const LayoutCase &c : cases) {
    SCOPED_TRACE(c.attribute);
    Attribute attribute = attr(c.attribute);
    ASSERT_TRUE(attribute);
    LogicalResult result = failure();
    EXPECT_EQ(copy(attribute, c.bytes.size(), result), c.bytes);
    EXPECT_TRUE(succeeded(result));
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(ConstantDataCopyTest, CoveredBytesAreWrittenWhole) {
  // Over stale bytes a boolean's byte still reads 0 or 1, and the bits after
  // the last packed element are cleared; bytes past the elements stay.
  const LayoutCase cases[] = {
      {"dense<[true, false, true]> : tensor<3xi1>", {0x01, 0x00, 0x01, 0xAA}},
      {"dense<[1, 2, 3]> : tensor<3xi4>", {0x21, 0x03, 0xAA}},
      {"dense<[1, 0, 1]> : tensor<3xui1>", {0x05, 0xAA}},
  };
  for (const LayoutCase &c : cases) {
    SCOPED_TRACE(c.attribute);
    LogicalResult result = failure();
    EXPECT_EQ(copy(attr(c.attribute), c.bytes.size(), result, 0xAA), c.bytes);
    EXPECT_TRUE(succeeded(result));
  }
}

TEST_F(ConstantDataCopyTest, NarrowIntegersOfEveryWidthArePacked) {
  std::mt19937_64 random(7);
  for (unsigned width = 1; width < 8; ++width) {
    for (size_t count : {1u, 7u, 8u, 9u, 64u, 67u, 203u}) {
      for (bool splat : {false, true}) {
        SCOPED_TRACE(testing::Message() << "width " << width << ", " << count
                                        << (splat ? " splat" : " elements"));
        auto type = RankedTensorType::get({static_cast<int64_t>(count)},
                                          IntegerType::get(&context, width, IntegerType::Unsigned));
        std::vector<uint64_t> values(count);
        for (uint64_t &value : values)
          value = random() & ((1u << width) - 1);
        if (splat)
          std::fill(values.begin(), values.end(), values.front());
        std::vector<APInt> elements;
        for (uint64_t value : values)
          elements.emplace_back(width, value);
        auto attribute = splat ? DenseElementsAttr::get(type, elements.front())
                               : DenseElementsAttr::get(type, elements);
        std::vector<uint8_t> expected = referenceLayout(values, width, width);
        LogicalResult result = failure();
        EXPECT_EQ(copy(attribute, expected.size(), result, 0x5A), expected);
        EXPECT_TRUE(succeeded(result));
      }
    }
  }
}

TEST_F(ConstantDataCopyTest, ElementsOffByteBoundariesAreCopiedBitByBit) {
  // 12-bit elements held two bytes each, packed at 12 bits.
  std::vector<uint64_t> values = {0xABC, 0x123, 0xFFF, 0x001, 0x800};
  std::vector<uint8_t> source;
  for (uint64_t value : values) {
    source.push_back(static_cast<uint8_t>(value));
    source.push_back(static_cast<uint8_t>(value >> 8));
  }
  std::vector<uint8_t> expected = referenceLayout(values, 12, 12);
  std::vector<uint8_t> destination(expected.size(), 0xFF);
  copyPackedElements(source.data(), 8, destination.data(), 1, 12, values.size(), false);
  EXPECT_EQ(destination, expected);

  std::vector<uint8_t> splat(expected.size(), 0xFF);
  copyPackedElements(source.data(), 8, splat.data(), 1, 12, values.size(), true);
  EXPECT_EQ(splat, referenceLayout(std::vector<uint64_t>(values.size(), 0xABC), 12, 12));
}

struct RefusalCase {
  const char *attribute;
  size_t size;
  const char *message;
};

TEST_F(ConstantDataCopyTest, RefusedCopiesWriteNothing) {
  const RefusalCase cases[] = {
      {"dense<[1, 2, 3, 4]> : tensor<4xsi32>", 15,
       "The dest size is not large enough for copying DenseElementsAttr"},
      {"dense<true> : tensor<9xi1>", 8,
       "The dest size is not large enough for copying DenseElementsAttr"},
      {"dense<[1, 2, 3]> : tensor<3xi4>", 1,
       "The dest size is not large enough for copying DenseElementsAttr"},
      {"array<i32: 1, 2>", 7, "The dest size is not large enough for copying DenseArrayAttr"},
      {"dense<\"abc\"> : tensor<1x!test.string>", 8,
       "Unsupported attribute type: dense<\"abc\"> : tensor<1x!test.string>"},
      {"dense<(1, 2)> : tensor<2xcomplex<i4>>", 8,
       "Unsupported attribute type: dense<(1,2)> : tensor<2xcomplex<i4>>"},
      {"3 : i32", 8, "Unsupported attribute type: 3 : i32"},
  };
  context.allowUnregisteredDialects();
  for (const RefusalCase &c : cases) {
    SCOPED_TRACE(c.attribute);
    messages.clear();
    Attribute attribute = attr(c.attribute);
    ASSERT_TRUE(attribute);
    LogicalResult result = success();
    EXPECT_EQ(copy(attribute, c.size, result, 0xAA), std::vector<uint8_t>(c.size, 0xAA));
    EXPECT_TRUE(failed(result));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
}

TEST_F(ConstantDataCopyTest, ResourceBlobsNeverOverrunTheDestination) {
  // Eight booleans take one byte of bits but their blob holds eight bytes.
  auto type = RankedTensorType::get({8}, IntegerType::get(&context, 1));
  const std::vector<char> bytes = {1, 0, 1, 1, 0, 0, 1, 0};
  auto booleans = DenseResourceElementsAttr::get(
      type, "booleans", HeapAsmResourceBlob::allocateAndCopyInferAlign(ArrayRef<char>(bytes)));
  LogicalResult result = success();
  EXPECT_EQ(copy(booleans, 1, result, 0xAA), std::vector<uint8_t>(1, 0xAA));
  EXPECT_TRUE(failed(result));
  std::vector<uint8_t> whole = copy(booleans, 8, result);
  EXPECT_TRUE(succeeded(result));
  EXPECT_EQ(whole, std::vector<uint8_t>(bytes.begin(), bytes.end()));

  auto &manager = DenseResourceElementsHandle::getManagerInterface(&context);
  auto withoutBlob = DenseResourceElementsAttr::get(type, manager.insert("empty", std::nullopt));
  EXPECT_TRUE(failed(copyElementsAttrData(UnknownLoc::get(&context), withoutBlob, nullptr, 8)));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "The dest size is not large enough for copying DenseResourceElementsAttr",
                          "no blob on this op"}));
}

} // namespace
