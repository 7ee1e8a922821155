// Operation identifiers found in locations under a key.

#include "compiler/serialization/OpIdentifier.h"

#include "compiler/dialects/RegisterDialects.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"

#include <gtest/gtest.h>

#include <optional>

using namespace mlir;

namespace {

TEST(OpIdentifierTest, FindsTheFirstIdentifierUnderTheKey) {
  DialectRegistry registry;
  tarsel::registerTarselDialects(registry);
  MLIRContext context(registry);
  context.loadAllAvailableDialects();
  struct Case {
    const char *location;
    std::optional<int64_t> id;
  };
  const Case cases[] = {
      {R"(loc("zulk"("op_id":7:0)))", 7},
      {R"(loc("other"("op_id":7:0)))", std::nullopt},
      {R"(loc("zulk"("a.py":7:0)))", std::nullopt},
      {R"(loc("op_id":7:0))", std::nullopt},
      {R"(loc(fused["a.py":1:1, "other"("op_id":1:0), "zulk"("op_id":3:0), "zulk"("op_id":4:0)]))", 3},
      {R"(loc(fused["a.py":1:1, "b.py":2:2]))", std::nullopt},
      {R"(loc(callsite("zulk"("op_id":5:0) at "a.py":1:1)))", std::nullopt},
      {R"(loc(#debuginfo.location<loc("a.py":1:1) in unit metadata = [<"op_id": {type = "zulk", value = 9 : ui64}>]>))", 9},
      {R"(loc(#debuginfo.location<loc("a.py":1:1) in unit metadata = [<"op_id": {type = "exec", value = 9 : ui64}>]>))", std::nullopt},
      {R"(loc(#debuginfo.location<loc("a.py":1:1) in unit fused with [<loc("c.py":3:3) in unit metadata = [<"op_id": {type = "zulk", value = 11 : ui64}>]>]>))", 11},
      {"loc(unknown)", std::nullopt},
  };
  for (const Case &c : cases) {
    auto location = dyn_cast_or_null<LocationAttr>(parseAttribute(c.location, &context));
    ASSERT_TRUE(location) << c.location;
    EXPECT_EQ(tarsel::lookupOpIdentifier(location, "zulk"), c.id) << c.location;
  }
}

} // namespace
