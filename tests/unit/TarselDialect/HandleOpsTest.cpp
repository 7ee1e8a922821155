// The handle and token ops: the handle a token stands for, their result
// types, and their creation from operands the compiler did not check.

#include "ParsedModuleTest.h"

#include "compiler/dialects/tarsel/HandleOps.h"

#include "mlir/IR/Verifier.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

class HandleOpTest : public ParsedModuleTest {
protected:
  /// Result `index` of the op named `name`.
  Value result(llvm::StringRef name, unsigned index) {
    return op(name)->getResult(index);
  }
};

constexpr const char *kAccesses = R"mlir(
  %h = "test.source"() {name = "h"} : () -> !tarsel.handle<tensor<4xf32>>
  %g = "test.source"() {name = "g"} : () -> !tarsel.handle<tensor<4xf32>>
  %v = "test.source"() {name = "v"} : () -> tensor<4xf32>
  %x = "test.source"() {name = "x"} : () -> !tarsel.token
  %t = tarsel.create_token : !tarsel.token {name = "create"}
  %o, %t1 = tarsel.read_handle %h, %t : (<tensor<4xf32>>, !tarsel.token) -> (tensor<4xf32>, !tarsel.token) {name = "read"}
  %t2 = tarsel.write_handle %g, %v, %x : (<tensor<4xf32>>, tensor<4xf32>, !tarsel.token) -> !tarsel.token {name = "write"}
  %j = tarsel.join_token %t : (!tarsel.token) -> !tarsel.token {name = "join"}
  "test.sink"() ({
  ^bb0(%arg: !tarsel.token):
    "test.end"(%arg) : (!tarsel.token) -> ()
  }) {name = "sink"} : () -> ()
)mlir";

TEST_F(HandleOpTest, ATokenStandsForTheHandleOfTheAccessThatMadeIt) {
  parse(kAccesses);
  Value h = value("h");
  Value g = value("g");
  struct Case {
    const char *what;
    Value token;
    Value handle;
  };
  const Case cases[] = {
      {"read", result("read", 1), h},
      {"write", result("write", 0), g},
      {"create_token", value("create"), Value()},
      {"join_token", value("join"), Value()},
      {"unregistered producer", value("x"), Value()},
      {"block argument", op("sink")->getRegion(0).getArgument(0), Value()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(getHandleOfTokenProducer(c.token), c.handle);
    // A token of no handle may order an access to any handle.
    EXPECT_TRUE(tokenMayFollowAccessOf(c.token, c.handle ? c.handle : h));
    EXPECT_EQ(tokenMayFollowAccessOf(c.token, value("v")), !c.handle);
  }
}

TEST_F(HandleOpTest, ReadInfersTheInnerTypeAndATokenFromAHandleAndAToken) {
  parse(R"mlir(
    %h = "test.source"() {name = "h"} : () -> !tarsel.handle<i32>
    %t = tarsel.create_token : !tarsel.token {name = "t"}
  )mlir");
  ReadHandleOp read = makeReadHandleOp(builder, loc, value("h"), value("t"));
  ASSERT_TRUE(read);
  EXPECT_EQ(text(read.getOutput().getType()), "i32");
  EXPECT_EQ(text(read.getOutToken().getType()), "!tarsel.token");
  EXPECT_TRUE(succeeded(verify(read)));
}

TEST_F(HandleOpTest, AReadOfSomethingOtherThanAHandleIsRefusedNotBuilt) {
  parse(R"mlir(
    %h = "test.source"() {name = "h"} : () -> !tarsel.handle<i32>
    %x = "test.source"() {name = "x"} : () -> tensor<4xf32>
    %t = tarsel.create_token : !tarsel.token {name = "t"}
  )mlir");
  Value h = value("h");
  Value x = value("x");
  Value t = value("t");
  // Inference has no two types to give, so the failable creation reports
  // instead of building an op with too few results.
  const std::vector<Value> cases[] = {{x, t}, {h, h}, {h}, {h, t, t}};
  for (const std::vector<Value> &operands : cases) {
    messages.clear();
    EXPECT_FALSE(tryMakeReadHandleOp(builder, loc, operands));
    EXPECT_FALSE(messages.empty());
  }
  messages.clear();
  SmallVector<Type> types;
  EXPECT_TRUE(failed(ReadHandleOp::inferReturnTypes(
      &context, std::nullopt, ValueRange{x, t}, DictionaryAttr(),
      OpaqueProperties(nullptr), RegionRange(), types)));
  EXPECT_TRUE(messages.empty()) << "reported without a location";
  EXPECT_TRUE(types.empty());
  EXPECT_TRUE(tryMakeReadHandleOp(builder, loc, ValueRange{h, t}));
}

TEST_F(HandleOpTest, TokenResultsMustBeTheTokenTypeExactly) {
  parse(kAccesses);
  Type token = type("!tarsel.token");
  Type tensor = type("tensor<f32>");
  auto refine = [&](auto refineFn, ValueRange operands, Type declared) {
    messages.clear();
    SmallVector<Type> types = {declared};
    LogicalResult result = refineFn(&context, loc, operands, DictionaryAttr(),
                                    OpaqueProperties(nullptr), RegionRange(), types);
    // The declared type is never replaced.
    EXPECT_EQ(types, SmallVector<Type>{declared});
    return result;
  };
  ValueRange writeOperands = op("write")->getOperands();
  EXPECT_TRUE(succeeded(refine(WriteHandleOp::refineReturnTypes, writeOperands, token)));
  EXPECT_TRUE(failed(refine(WriteHandleOp::refineReturnTypes, writeOperands, tensor)));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "'tarsel.write_handle' op inferred type(s) '!tarsel.token' "
                          "are incompatible with return type(s) of operation "
                          "'tensor<f32>'"});
  EXPECT_TRUE(succeeded(refine(CreateTokenOp::refineReturnTypes, ValueRange{}, token)));
  EXPECT_TRUE(failed(refine(JoinTokenOp::refineReturnTypes, ValueRange{value("x")}, tensor)));
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(HandleOpTest, TokenOpsAreCreatedWithTheTokenType) {
  parse(R"mlir(
    %h = "test.source"() {name = "h"} : () -> !tarsel.handle<tensor<2xsi32>>
    %g = "test.source"() {name = "g"} : () -> !tarsel.handle<tensor<2xsi32>>
    %v = "test.source"() {name = "v"} : () -> tensor<2xsi32>
  )mlir");
  Type token = type("!tarsel.token");
  CreateTokenOp created = makeCreateTokenOp(builder, loc);
  ASSERT_TRUE(created);
  EXPECT_EQ(created.getType(), token);
  WriteHandleOp write = makeWriteHandleOp(builder, loc, value("h"), value("v"), created);
  ASSERT_TRUE(write);
  EXPECT_EQ(write.getType(), token);
  WriteHandleOp typed =
      makeWriteHandleOpWithType(builder, loc, token, value("h"), value("v"), write);
  ASSERT_TRUE(typed);
  JoinTokenOp join = makeJoinTokenOp(builder, loc, created, ValueRange{write, typed});
  ASSERT_TRUE(join);
  EXPECT_EQ(join.getType(), token);
  EXPECT_EQ(join.getToken(), created.getResult());
  EXPECT_EQ(join.getTokens().size(), 2u);
  messages.clear();
  EXPECT_TRUE(succeeded(verify(*module)));
  EXPECT_TRUE(messages.empty());
  // The failable form refuses a token of another handle's write.
  Value other = makeWriteHandleOp(builder, loc, value("g"), value("v"), created);
  messages.clear();
  EXPECT_FALSE(tryMakeWriteHandleOp(builder, loc, ValueRange{value("h"), value("v"), other}));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "'tarsel.write_handle' op failed to verify that input token "
                          "must come from an operation on the same handle"});
  EXPECT_TRUE(tryMakeWriteHandleOp(builder, loc, ValueRange{value("g"), value("v"), other}));
}

} // namespace
} // namespace TarselModelDialectTests
