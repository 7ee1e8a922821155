// The types of the execution dialect: the context's slot types and how
// reading text treats them, the awaited types, the asynchronous memref as a
// shaped type and the checks of the bitmask-compressed sparse type.

#include "ExecDialectTestSupport.h"

#include "mlir/IR/BuiltinTypes.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

namespace ExecDialectTests {
namespace {

class ExecTypesTest : public ExecDialectTest {
protected:
  Type f16() { return Float16Type::get(&context); }
  Type f32() { return Float32Type::get(&context); }
  Type i32() { return IntegerType::get(&context, 32); }
};

TEST_F(ExecTypesTest, ContextBodyIsReplacedByCode) {
  auto model = ContextType::get(&context, "model", {i32(), f32()});
  EXPECT_EQ(model.getName(), "model");
  // Building by name alone keeps the body.
  EXPECT_EQ(ContextType::get(&context, "model"), model);
  EXPECT_EQ(ContextType::get(&context, "model").getTypes(), (ArrayRef<Type>{i32(), f32()}));
  // A list, even an empty one, replaces it for every holder.
  ASSERT_TRUE(succeeded(model.setTypes({f16()})));
  EXPECT_EQ(ContextType::get(&context, "model").getTypes(), (ArrayRef<Type>{f16()}));
  ContextType::get(&context, "model", {});
  EXPECT_TRUE(model.getTypes().empty());
}

TEST_F(ExecTypesTest, UnnamedContextHasNoBody) {
  auto unnamed = ContextType::get(&context);
  EXPECT_EQ(unnamed.getName(), "");
  EXPECT_TRUE(failed(unnamed.setTypes({i32()})));
  EXPECT_EQ(ContextType::get(&context, "", {i32()}), unnamed);
  EXPECT_TRUE(unnamed.getTypes().empty());
}

TEST_F(ExecTypesTest, ReadingTextKeepsTheBodiesOfContextsAlreadyRead) {
  OwningOpRef<ModuleOp> first =
      parse(R"(module attributes {e.c = !exec.context<"model", i32>} {})");
  ASSERT_TRUE(first);
  auto model = ContextType::get(&context, "model");
  ASSERT_EQ(model.getTypes(), (ArrayRef<Type>{i32()}));

  // Another module with another list is refused; the first keeps its types.
  EXPECT_FALSE(tryParse(R"(module attributes {e.c = !exec.context<"model", f32>} {})"));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "context \"model\" already has the slot types ('i32'), not ('f32')");
  EXPECT_EQ(model.getTypes(), (ArrayRef<Type>{i32()}));

  // A bare name and the same list are accepted and change nothing.
  EXPECT_TRUE(parse(R"(module attributes {e.c = !exec.context<"model">} {})"));
  EXPECT_TRUE(parse(R"(module attributes {e.c = !exec.context<"model", i32>} {})"));
  EXPECT_EQ(model.getTypes(), (ArrayRef<Type>{i32()}));

  // A context without a body takes the list it is read with.
  EXPECT_TRUE(parse(R"(module attributes {e.c = !exec.context<"fresh">} {})"));
  EXPECT_TRUE(parse(R"(module attributes {e.c = !exec.context<"fresh", f32>} {})"));
  EXPECT_EQ(ContextType::get(&context, "fresh").getTypes(), (ArrayRef<Type>{f32()}));
}

TEST_F(ExecTypesTest, AwaitedTypes) {
  struct Case {
    const char *type;
    const char *awaited;
  };
  const Case cases[] = {
      {"!exec.async.memref<4xf16>", "memref<4xf16>"},
      {"!exec.async.memref<4x?xf32, strided<[?, 1]>, \"Heap\">",
       "memref<4x?xf32, strided<[?, 1]>, \"Heap\">"},
      {"!exec.async.future<i64>", "i64"},
      {"!exec.task_result<!exec.type<f32>>", "!exec.type<f32>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    auto awaitable = parseTy<AwaitableType>(c.type);
    ASSERT_TRUE(awaitable);
    EXPECT_EQ(awaitable.getAwaitedType(), parseTy(c.awaited));
  }
  // Neither tasks nor meta types are awaited.
  EXPECT_FALSE(parseTy<AwaitableType>("!exec.task<f32>"));
  EXPECT_FALSE(parseTy<AwaitableType>("!exec.type<f32>"));
  // An element type no memref holds gives no awaited memref.
  auto odd = parseTy<AwaitableType>("!exec.async.memref<4x!exec.compute_stream>");
  ASSERT_TRUE(odd);
  EXPECT_FALSE(odd.getAwaitedType());
}

TEST_F(ExecTypesTest, AsyncMemRefIsShaped) {
  auto type = parseTy<ShapedType>("!exec.async.memref<4x?xf32, strided<[8, 1]>, \"Heap\">");
  ASSERT_TRUE(type);
  EXPECT_TRUE(type.hasRank());
  EXPECT_EQ(type.getShape(), (ArrayRef<int64_t>{4, ShapedType::kDynamic}));
  auto clone = dyn_cast<AsyncMemRefType>(type.cloneWith(ArrayRef<int64_t>{2, 2}, f16()));
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone.getShape(), (ArrayRef<int64_t>{2, 2}));
  EXPECT_EQ(clone.getElementType(), f16());
  EXPECT_EQ(clone.getLayout(), cast<AsyncMemRefType>(type).getLayout());
  EXPECT_EQ(clone.getMemorySpace(), StringAttr::get(&context, "Heap"));
  // Without a shape the clone keeps its own.
  EXPECT_EQ(cast<AsyncMemRefType>(type.cloneWith(std::nullopt, f16())).getShape(),
            type.getShape());
}

TEST_F(ExecTypesTest, SparseWithBitmaskChecks) {
  struct Case {
    const char *values;
    const char *bitmask;
    const char *message; // empty when the type is valid
  };
  const Case cases[] = {
      {"memref<32xf16>", "memref<4x8xui1>", ""},
      {"memref<4x8xf16>", "memref<4x8xui1>", "value memref must be rank 1, but got rank 2"},
      {"memref<32xf32>", "memref<4x8xui1>",
       "value memref element type ('f32') must match dense element type ('f16')"},
      {"memref<32xf16>", "memref<4x8xi1>", "bitmask memref element type must be ui1, but got 'i1'"},
      {"memref<32xf16>", "memref<4x9xui1>", "bitmask shape must match dense shape"},
      {"memref<32xf16>", "memref<32xui1>", "bitmask shape must match dense shape"},
      {"memref<32xf16, 1>", "memref<4x8xui1>",
       "memory-space attribute for \"values\" memref should be a StringAttr"},
      {"memref<32xf16, \"Heap\">", "memref<4x8xui1>", ""},
      {"memref<32xf16, \"Quellet\">", "memref<4x8xui1>",
       "value memref must have \"memory-space\" attribute set to \"Heap\" when bitmask is "
       "on \"Heap\""},
      {"memref<32xf16, \"Heap\">", "memref<4x8xui1, 1>",
       "memory-space attribute for \"bitmask\" memref should be a StringAttr"},
      {"memref<32xf16, \"Quellet\">", "memref<4x8xui1, \"Quellet\">", ""},
      {"memref<32xf16, \"Heap\">", "memref<4x8xui1, \"Quellet\">",
       "value memref and bitmask memref must have same value for \"memory-space\" attribute"},
      {"memref<32xf16>", "memref<4x8xui1, \"Heap\">", ""},
      {"memref<32xf16>", "memref<4x8xui1, \"GLYBuffer\">",
       "bitmask memref must have \"memory-space\" attribute set to \"Heap\" when value is on "
       "\"Heap\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.values) + " " + c.bitmask);
    messages.clear();
    auto values = parseTy<MemRefType>(c.values);
    auto bitmask = parseTy<MemRefType>(c.bitmask);
    ASSERT_TRUE(values && bitmask);
    auto type = SparseWithBitmaskType::getChecked([&] { return emitError(unknown()); },
                                                  &context, ArrayRef<int64_t>{4, 8}, f16(),
                                                  values, bitmask);
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(type);
      EXPECT_TRUE(messages.empty());
    } else {
      EXPECT_FALSE(type);
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
  }
}

TEST_F(ExecTypesTest, ContextAliasNeedsANameAndSlotTypes) {
  struct Case {
    const char *type;
    const char *printed;
  };
  const Case cases[] = {
      {"!exec.context<\"main\", i32>", "!main_context"},
      {"!exec.context<\"named\">", "!exec.context<\"named\">"},
      {"!exec.context<>", "!exec.context<>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    OwningOpRef<ModuleOp> module =
        parse(std::string("module attributes {e.c = ") + c.type + "} {}");
    ASSERT_TRUE(module);
    std::string text;
    llvm::raw_string_ostream os(text);
    module->print(os);
    EXPECT_NE(text.find(std::string("e.c = ") + c.printed), std::string::npos) << text;
  }
}

} // namespace
} // namespace ExecDialectTests
