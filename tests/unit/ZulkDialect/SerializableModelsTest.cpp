// The program forms of the builtin types and locations: what the program
// writer stores for each of them.

#include "ZulkDialectTestSupport.h"

#include "compiler/dialects/serializable/SerializableInterfaces.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Location.h"

#include <gtest/gtest.h>

using namespace mlir;
using namespace ZulkDialectTests;
namespace Z = mlir::QUIB::Compiler::ZULK;

namespace {

class SerializableModelsTest : public ZulkDialectTest {
protected:
  std::string typeForm(StringRef text) {
    Type type = parseType(text, &context);
    auto serializable = dyn_cast_or_null<Z::ZULKSerializableType>(type);
    if (!serializable)
      return "<none>";
    return str(serializable.toZULKSerializableType());
  }

  std::string locationForm(StringRef text) {
    auto serializable = dyn_cast_or_null<Z::ZULKSerializableAttr>(parseAttribute(text, &context));
    if (!serializable)
      return "<none>";
    return str(serializable.toZULKSerializableAttr());
  }
};

TEST_F(SerializableModelsTest, TensorsAndMemrefsAreNDArrays) {
  const std::pair<const char *, const char *> cases[] = {
      {"tensor<?x4xf32>",
       R"(!zulk.type<"NDArray" : [!zulk.type<"Scalar" : [69]>, array<i32: -1, 4>, array<i32: 0, 1>, array<i32>, array<i32>, "", array<i64: -1, 4>]>)"},
      {"tensor<i8>",
       R"(!zulk.type<"NDArray" : [!zulk.type<"Scalar" : [23]>, array<i32>, array<i32>, array<i32>, array<i32>, "", array<i64>]>)"},
      {"memref<2x3xf16, \"Heap\">",
       R"(!zulk.type<"NDArray" : [!zulk.type<"Scalar" : [68]>, array<i32: 2, 3>, array<i32: 0, 1>, array<i32>, array<i32>, "Heap", array<i64: 2, 3>]>)"},
      {"index", R"(!zulk.type<"Scalar" : [42]>)"},
      {"!zulk.type<\"Context\" : []>", R"(!zulk.type<"Context" : []>)"},
      {"!zulk.reg", "<none>"},
  };
  for (auto [text, form] : cases)
    EXPECT_EQ(typeForm(text), form) << text;
}

TEST_F(SerializableModelsTest, LocationsAreDictionaries) {
  const std::pair<const char *, const char *> cases[] = {
      {R"(loc("op_id":17:0))", "{op_id = 17 : i32}"},
      {R"(loc("a.py":3:4))", R"({column = 4 : i32, filename = "a.py", line = 3 : i32, location_type = "FileLineCol"})"},
      {R"(loc("n"))", R"({location_type = "NameLoc", name = "n"})"},
      {R"(loc("n"("a.py":1:2)))",
       R"({location_type = "NameLoc", name = "n", named_child_loc = [{column = 2 : i32, filename = "a.py", line = 1 : i32, location_type = "FileLineCol"}]})"},
      {R"(loc(fused<"m">[unknown, unknown]))",
       R"({location_type = "Fused", metadata = ["\22m\22"], sub_locations = []})"},
      {R"(loc(fused<"m">["op_id":1:0]))",
       R"({location_type = "Fused", metadata = ["\22m\22"], sub_locations = [{op_id = 1 : i32}]})"},
      {R"(loc(callsite("f" at "op_id":2:0)))",
       R"({callee = {location_type = "NameLoc", name = "f"}, caller = {op_id = 2 : i32}, location_type = "CallSiteLoc"})"},
      {"loc(unknown)", "<none>"},
  };
  for (auto [text, form] : cases)
    EXPECT_EQ(locationForm(text), form) << text;
  EXPECT_TRUE(messages.empty());
}

TEST_F(SerializableModelsTest, DebugInfoLocationsAreFileLocationsOfTheirScope) {
  // The unit scope's file is "-"; it is a scope, so no warning.
  EXPECT_EQ(locationForm(R"(loc(#debuginfo.location<loc("a.py":3:4) in unit metadata = [<"op_id": 7>]>))"),
            R"({column = 4 : i64, filename = "-", line = 3 : i64, location_type = "FileLineCol"})");
  EXPECT_TRUE(messages.empty());
  // A scope that is still a symbol reference names no file.
  EXPECT_EQ(locationForm(R"(loc(#debuginfo.location<loc("a.py":5:6) in @f>))"),
            R"({column = 6 : i64, filename = "-", line = 5 : i64, location_type = "FileLineCol"})");
  EXPECT_EQ(messages, std::vector<std::string>{"this location did not have its scope properly inlined"});
}

} // namespace
