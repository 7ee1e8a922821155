// The region table: regions by name and the invocations that name them.

#include "ZulkDialectTestSupport.h"

#include "compiler/dialects/zulk/RegionTable.h"

using namespace mlir;
using namespace mlir::zulk;

namespace ZulkDialectTests {
namespace {

class RegionTableTest : public ZulkDialectTest {
protected:
  void SetUp() override {
    module = parse(R"(
      zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
      zulk.function @f() {
        zulk.region "default_entrypoint" {
          zulk.invoke_region<"r1">
        }
        zulk.region "r1" {
          zulk.async_invoke_region<"r3"> ()
        }
      })");
    ASSERT_TRUE(module);
    function = first<FunctionOp>(*module);
    invoke = first<InvokeRegionOp>(*module);
    asyncInvoke = first<AsyncInvokeRegionOp>(*module);
  }

  static std::vector<Operation *> users(RegionTable &table, StringRef name) {
    auto found = table.users.find(name);
    if (found == table.users.end())
      return {};
    return {found->second.begin(), found->second.end()};
  }

  OwningOpRef<ModuleOp> module;
  FunctionOp function;
  InvokeRegionOp invoke;
  AsyncInvokeRegionOp asyncInvoke;
};

TEST_F(RegionTableTest, BuiltOverAFunction) {
  RegionTable table(function);
  ASSERT_EQ(table.regions.size(), 2u);
  EXPECT_EQ(table.regions.lookup("default_entrypoint"),
            &function.getBody().getOperations().front());
  EXPECT_EQ(cast<RegionOp>(table.regions.lookup("r1")).getName(), "r1");
  EXPECT_EQ(users(table, "r1"), std::vector<Operation *>{invoke});
  EXPECT_EQ(users(table, "r3"), std::vector<Operation *>{asyncInvoke});
  EXPECT_FALSE(table.users.contains("default_entrypoint"));
}

TEST_F(RegionTableTest, RetargetLeavesAnEmptyList) {
  RegionTable table(function);
  table.retargetUser(invoke, "r2");
  EXPECT_TRUE(table.users.contains("r1"));
  EXPECT_TRUE(users(table, "r1").empty());
  EXPECT_EQ(users(table, "r2"), std::vector<Operation *>{invoke});
  // Retargeting again moves it, without a second entry.
  table.retargetUser(invoke, "r2");
  EXPECT_EQ(users(table, "r2"), std::vector<Operation *>{invoke});
}

TEST_F(RegionTableTest, EraseForgetsBothMapsAndIgnoresUnknownNames) {
  RegionTable table(function);
  table.eraseRegion("nowhere");
  EXPECT_EQ(table.regions.size(), 2u);
  EXPECT_EQ(table.users.size(), 2u);
  table.eraseRegion("r1");
  EXPECT_FALSE(table.regions.contains("r1"));
  EXPECT_FALSE(table.users.contains("r1"));
  EXPECT_TRUE(table.regions.contains("default_entrypoint"));
}

TEST_F(RegionTableTest, AddRegionKeepsTheFirstOfOneName) {
  RegionTable table(function);
  OpBuilder builder(&context);
  builder.setInsertionPointToEnd(&function.getBody());
  auto second = RegionOp::create(builder, UnknownLoc::get(&context), "r1");
  auto fresh = RegionOp::create(builder, UnknownLoc::get(&context), "r4");
  table.addRegion(second);
  table.addRegion(fresh);
  EXPECT_NE(table.regions.lookup("r1"), second.getOperation());
  EXPECT_EQ(table.regions.lookup("r4"), fresh.getOperation());
  ASSERT_TRUE(table.users.contains("r4"));
  EXPECT_TRUE(users(table, "r4").empty());
  // An existing list of users stays as it was.
  EXPECT_EQ(users(table, "r1"), std::vector<Operation *>{invoke});
}

TEST_F(RegionTableTest, RemoveUserKeepsTheEntry) {
  RegionTable table(function);
  table.removeUser(asyncInvoke);
  EXPECT_TRUE(table.users.contains("r3"));
  EXPECT_TRUE(users(table, "r3").empty());
  EXPECT_EQ(users(table, "r1"), std::vector<Operation *>{invoke});
}

} // namespace
} // namespace ZulkDialectTests
