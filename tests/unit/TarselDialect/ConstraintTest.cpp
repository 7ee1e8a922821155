// The constraints of TarselConstraints.td on test-only ops: parameterised
// predicates between operands and results, kinds with descriptions of their
// own, and a Tarsel tensor as one choice of several.

#include "ConstraintTestOps.h"
#include "TarselDialectTestSupport.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"

#include <string>
#include <vector>

using namespace mlir;

namespace TarselModelDialectTests {
namespace {

DialectRegistry makeRegistryWithTestOps() {
  DialectRegistry registry = makeModelRegistry();
  registerConstraintTestOps(registry);
  return registry;
}

class ConstraintTest : public ::testing::Test {
protected:
  ConstraintTest()
      : context(makeRegistryWithTestOps()),
        handler(&context, [this](Diagnostic &diag) {
          messages.push_back(diag.str());
          return success();
        }) {
    context.loadDialect<func::FuncDialect>();
    context.getOrLoadDialect<tarsel::TarselDialect>();
  }

  /// Parses `body` as the body of a function with the arguments `signature`
  /// and verifies it; the messages are left in `messages`.
  bool verifies(StringRef signature, StringRef body) {
    messages.clear();
    std::string text = ("func.func @f(" + signature + ") {\n" + body + "\n  return\n}\n").str();
    ParserConfig config(&context, /*verifyAfterParse=*/false);
    module = parseSourceString<ModuleOp>(text, config);
    if (!module) {
      ADD_FAILURE() << "does not parse: " << text;
      return false;
    }
    return succeeded(verify(*module));
  }

  MLIRContext context;
  std::vector<std::string> messages;
  OwningOpRef<ModuleOp> module;

private:
  ScopedDiagnosticHandler handler;
};

using Messages = std::vector<std::string>;

TEST_F(ConstraintTest, TestOpsAreOnlyInTheTestContext) {
  MLIRContext plain(makeModelRegistry());
  plain.getOrLoadDialect<tarsel::TarselDialect>();
  EXPECT_FALSE(RegisteredOperationName::lookup("tarsel.test.where_like", &plain));
  EXPECT_TRUE(RegisteredOperationName::lookup("tarsel.test.where_like", &context));
}

TEST_F(ConstraintTest, SameElementTypeLooksAtTheGivenOperandsOnly) {
  // Operand 0 differs from 1 and 2: not looked at.
  EXPECT_TRUE(verifies("%c: tensor<4xi1>, %x: tensor<4xf32>, %y: tensor<4xf32>",
                       R"(%r = "tarsel.test.where_like"(%c, %x, %y)
                             : (tensor<4xi1>, tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>)"));
  EXPECT_EQ(messages, Messages{});
  EXPECT_FALSE(verifies("%c: tensor<4xi1>, %x: tensor<4xf32>, %y: tensor<4xf16>",
                        R"(%r = "tarsel.test.where_like"(%c, %x, %y)
                              : (tensor<4xi1>, tensor<4xf32>, tensor<4xf16>) -> tensor<4xf32>)"));
  EXPECT_EQ(messages, Messages{"'tarsel.test.where_like' op failed to verify that Operands "
                               "should have same element type."});

  // reduce_index: operands 0 and 2; 1 and 3 may differ.
  EXPECT_TRUE(verifies("%x: tensor<4xf32>, %a: tensor<si32>, %i: tensor<f32>, %k: tensor<4xsi32>",
                       R"(%r = "tarsel.test.reduce_index_like"(%x, %a, %i, %k)
                             : (tensor<4xf32>, tensor<si32>, tensor<f32>, tensor<4xsi32>) -> tensor<si32>)"));
  EXPECT_EQ(messages, Messages{});
  EXPECT_FALSE(verifies("%x: tensor<4xf32>, %a: tensor<si32>, %i: tensor<si32>, %k: tensor<4xsi32>",
                        R"(%r = "tarsel.test.reduce_index_like"(%x, %a, %i, %k)
                              : (tensor<4xf32>, tensor<si32>, tensor<si32>, tensor<4xsi32>) -> tensor<si32>)"));
  EXPECT_EQ(messages, Messages{"'tarsel.test.reduce_index_like' op failed to verify that "
                               "Operands should have same element type."});
}

TEST_F(ConstraintTest, ResultElementTypeNamesTheGivenOperand) {
  EXPECT_FALSE(verifies("%x: tensor<4xf32>, %a: tensor<si32>, %i: tensor<f32>, %k: tensor<4xsi32>",
                        R"(%r = "tarsel.test.reduce_index_like"(%x, %a, %i, %k)
                              : (tensor<4xf32>, tensor<si32>, tensor<f32>, tensor<4xsi32>) -> tensor<f32>)"));
  EXPECT_EQ(messages, Messages{"'tarsel.test.reduce_index_like' op failed to verify that "
                               "Result 0 element type must match element type of operand 3."});

  EXPECT_FALSE(verifies("%c: tensor<4xi1>, %x: tensor<4xf32>, %y: tensor<4xf32>",
                        R"(%r = "tarsel.test.where_like"(%c, %x, %y)
                              : (tensor<4xi1>, tensor<4xf32>, tensor<4xf32>) -> tensor<4xi1>)"));
  EXPECT_EQ(messages, Messages{"'tarsel.test.where_like' op failed to verify that "
                               "Result 0 element type must match element type of operand 1."});
}

TEST_F(ConstraintTest, ShapePredicatesNameTheGivenOperands) {
  EXPECT_FALSE(verifies("%c: tensor<4xi1>, %x: tensor<4xf32>, %y: tensor<5xf32>",
                        R"(%r = "tarsel.test.where_like"(%c, %x, %y)
                              : (tensor<4xi1>, tensor<4xf32>, tensor<5xf32>) -> tensor<4xf32>)"));
  EXPECT_EQ(messages, Messages{"'tarsel.test.where_like' op failed to verify that "
                               "Operand 1 and operand 2 must have the same shape."});

  // The condition's shape is not looked at; the result's against operand 2.
  EXPECT_TRUE(verifies("%c: tensor<i1>, %x: tensor<4xf32>, %y: tensor<4xf32>",
                       R"(%r = "tarsel.test.where_like"(%c, %x, %y)
                             : (tensor<i1>, tensor<4xf32>, tensor<4xf32>) -> tensor<?xf32>)"));
  EXPECT_FALSE(verifies("%c: tensor<4xi1>, %x: tensor<4xf32>, %y: tensor<4xf32>",
                        R"(%r = "tarsel.test.where_like"(%c, %x, %y)
                              : (tensor<4xi1>, tensor<4xf32>, tensor<4xf32>) -> tensor<3xf32>)"));
  EXPECT_EQ(messages, Messages{"'tarsel.test.where_like' op failed to verify that "
                               "Result 0 and operand 2 must have the same shape."});

  // quantize: operands 1, 2 and 3.
  EXPECT_TRUE(verifies("%x: tensor<4x3xf32>, %s: tensor<3xf32>, %z: tensor<3xf32>, %b: tensor<3xf32>",
                       R"("tarsel.test.quantize_like"(%x, %s, %z, %b)
                             : (tensor<4x3xf32>, tensor<3xf32>, tensor<3xf32>, tensor<3xf32>) -> ())"));
  EXPECT_FALSE(verifies("%x: tensor<4x3xf32>, %s: tensor<3xf32>, %z: tensor<3xf32>, %b: tensor<4xf32>",
                        R"("tarsel.test.quantize_like"(%x, %s, %z, %b)
                              : (tensor<4x3xf32>, tensor<3xf32>, tensor<3xf32>, tensor<4xf32>) -> ())"));
  EXPECT_EQ(messages, Messages{"'tarsel.test.quantize_like' op failed to verify that "
                               "Operands should have same shape."});
  EXPECT_FALSE(verifies("%x: tensor<4x3xf32>, %s: tensor<3xf32>, %z: tensor<3xsi8>, %b: tensor<3xf32>",
                        R"("tarsel.test.quantize_like"(%x, %s, %z, %b)
                              : (tensor<4x3xf32>, tensor<3xf32>, tensor<3xsi8>, tensor<3xf32>) -> ())"));
  EXPECT_EQ(messages, Messages{"'tarsel.test.quantize_like' op failed to verify that "
                               "scale, zero point and bias must have one element type"});
}

TEST_F(ConstraintTest, KindsQuoteTheirOwnDescriptions) {
  const char *image = "!tarsel.image<<k32BGRA> x 2 x 3>";
  const char *handle = "!tarsel.handle<f32>";
  const char *token = "!tarsel.token";
  const char *tensor = "tensor<4xf32>";
  struct Case {
    const char *types[3];
    Messages expected;
  };
  const Case cases[] = {
      {{image, handle, token}, {}},
      {{tensor, handle, token},
       {"'tarsel.test.kinds' op operand #0 must be , but got 'tensor<4xf32>'"}},
      {{image, tensor, token},
       {"'tarsel.test.kinds' op operand #1 must be , but got 'tensor<4xf32>'"}},
      {{image, handle, tensor},
       {"'tarsel.test.kinds' op operand #2 must be token, but got 'tensor<4xf32>'"}},
  };
  for (const Case &c : cases) {
    std::string signature = std::string("%a: ") + c.types[0] + ", %b: " + c.types[1] +
                            ", %c: " + c.types[2];
    std::string body = std::string(R"("tarsel.test.kinds"(%a, %b, %c) : ()") + c.types[0] +
                       ", " + c.types[1] + ", " + c.types[2] + ") -> ()";
    EXPECT_EQ(verifies(signature, body), c.expected.empty()) << signature;
    EXPECT_EQ(messages, c.expected) << signature;
  }
}

TEST_F(ConstraintTest, LayoutIsReportedOnlyWhenItDecides) {
  // The Tarsel choice refuses the transposed layout, the builtin choice
  // accepts the tensor: no report at all.
  const char *transposedF32 = "tensor<2x3xf32, #tarsel<tensor_encoding(1, 0)>>";
  EXPECT_TRUE(verifies(std::string("%x: ") + transposedF32,
                       std::string(R"("tarsel.test.one_of"(%x) : ()") + transposedF32 + ") -> ()"));
  EXPECT_EQ(messages, Messages{});

  // Every choice refuses: the layout report comes before the constraint's
  // message, as for a single Tarsel tensor constraint.
  const char *transposedF16 = "tensor<2x3xf16, #tarsel<tensor_encoding(1, 0)>>";
  EXPECT_FALSE(verifies(std::string("%x: ") + transposedF16,
                        std::string(R"("tarsel.test.one_of"(%x) : ()") + transposedF16 + ") -> ()"));
  EXPECT_EQ(messages,
            (Messages{"only contiguous layout is supported",
                      "'tarsel.test.one_of' op operand #0 must be Tarsel Tensor of bfloat16 type "
                      "or 16-bit float or 32-bit float or 64-bit float values or tensor of 32-bit "
                      "float values, but got 'tensor<2x3xf16, #tarsel<tensor_encoding(1, 0)>>'"}));

  // A type that no choice takes for its kind gets no layout report.
  EXPECT_FALSE(verifies("%x: !tarsel.token", R"("tarsel.test.one_of"(%x) : (!tarsel.token) -> ())"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages.front().find("operand #0 must be Tarsel Tensor of"), std::string::npos);

  // A contiguous tensor of an accepted element type verifies.
  EXPECT_TRUE(verifies("%x: tensor<2x3xbf16>", R"("tarsel.test.one_of"(%x) : (tensor<2x3xbf16>) -> ())"));
}

} // namespace
} // namespace TarselModelDialectTests
