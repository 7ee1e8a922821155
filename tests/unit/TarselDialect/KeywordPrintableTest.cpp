// The keyword forms of the location-like attributes, read and written from
// an op's custom syntax.

#include "TarselDialectTestSupport.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/Parser/Parser.h"
#include "mlir/Support/TypeID.h"

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

/// `kwtest.holder <keyword attribute>`: holds one keyword-printable attribute
/// under "value".
class HolderOp : public Op<HolderOp, OpTrait::ZeroOperands, OpTrait::ZeroResults,
                           OpTrait::ZeroRegions, OpTrait::ZeroSuccessors> {
public:
  MLIR_DEFINE_EXPLICIT_INTERNAL_INLINE_TYPE_ID(HolderOp)
  using Op::Op;

  static StringRef getOperationName() { return "kwtest.holder"; }
  static ArrayRef<StringRef> getAttributeNames() { return {}; }

  static ParseResult parse(OpAsmParser &parser, OperationState &state) {
    Attribute attr;
    OptionalParseResult result = ExternAttr::parseWithKeyword(attr, parser);
    if (!result.has_value())
      result = TorchLocationExtrasAttr::parseWithKeyword(attr, parser);
    if (!result.has_value())
      result = QUIBLocationFrameAttr::parseWithKeyword(attr, parser);
    if (!result.has_value()) {
      // Nothing was consumed: the keyword is still there to read.
      StringRef keyword;
      if (parser.parseOptionalKeyword(&keyword))
        keyword = "<none>";
      return parser.emitError(parser.getCurrentLocation(),
                              "no keyword attribute at ")
             << keyword;
    }
    if (failed(*result))
      return failure();
    state.addAttribute("value", attr);
    return success();
  }

  void print(OpAsmPrinter &printer) {
    printer << ' ';
    cast<KeywordPrintableAttr>((*this)->getAttr("value"))
        .printWithKeyword(printer);
  }
};

class KeywordTestDialect : public Dialect {
public:
  MLIR_DEFINE_EXPLICIT_INTERNAL_INLINE_TYPE_ID(KeywordTestDialect)

  explicit KeywordTestDialect(MLIRContext *context)
      : Dialect(getDialectNamespace(), context,
                TypeID::get<KeywordTestDialect>()) {
    addOperations<HolderOp>();
  }
  static StringRef getDialectNamespace() { return "kwtest"; }
};

class KeywordPrintableTest : public ModelDialectTest {
protected:
  KeywordPrintableTest() { context.getOrLoadDialect<KeywordTestDialect>(); }

  Attribute parseHeld(StringRef text) {
    OwningOpRef<ModuleOp> module =
        parseSourceString<ModuleOp>(("kwtest.holder " + text).str(), &context);
    if (!module)
      return {};
    held = std::move(module);
    return (*held->getBody()->begin()).getAttr("value");
  }

  std::string printHeld() {
    std::string text;
    llvm::raw_string_ostream os(text);
    held->getBody()->begin()->print(os);
    return text;
  }

  OwningOpRef<ModuleOp> held;
};

TEST_F(KeywordPrintableTest, ReadAndWrittenAfterTheirKeyword) {
  auto text = [&](StringRef value) { return StringAttr::get(&context, value); };
  struct Case {
    const char *source;
    Attribute expected;
  };
  const Case cases[] = {
      {"extern(\"libm\")", ExternAttr::get(&context, "libm")},
      {"torch_location_extras(\"a.py:1\", \"b.py:2\")",
       TorchLocationExtrasAttr::get(&context, {text("a.py:1"), text("b.py:2")})},
      {"quib_location_frame_attr(method = \"f\", codeSnippet = \"c\", "
       "frontendAttribute =)",
       QUIBLocationFrameAttr::get(&context, text("f"), text("c"), std::nullopt)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(parseHeld(c.source), c.expected) << c.source;
    EXPECT_EQ(printHeld(), std::string("kwtest.holder ") + c.source);
  }
}

TEST_F(KeywordPrintableTest, AnotherKeywordIsLeftInPlace) {
  // Every alternative answers "not mine" without consuming the keyword, so
  // the op's own error points at it.
  EXPECT_FALSE(parseHeld("frobnicate(\"x\")"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "custom op 'kwtest.holder' no keyword attribute at "
                         "frobnicate");
}

TEST_F(KeywordPrintableTest, ErrorsAfterTheKeywordComeFromTheAttribute) {
  EXPECT_FALSE(parseHeld("torch_location_extras()"));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "expected attribute value",
                          "custom op 'kwtest.holder' failed to parse "
                          "TARSEL_TorchLocationExtrasAttr "
                          "parameter 'stackTrace' which is to be a "
                          "`::llvm::ArrayRef<StringAttr>`"}));
}

} // namespace
} // namespace TarselModelDialectTests
