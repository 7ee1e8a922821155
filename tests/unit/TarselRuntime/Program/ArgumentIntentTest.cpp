#include "TarselRuntime/Program/ArgumentIntent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

using namespace TarselRuntime;

namespace {

TEST(ArgumentIntentTest, SerializedIdsFollowTheStoredOrder) {
  struct Row {
    uint32_t id;
    ArgumentIntent intent;
    std::string_view name;
  };
  const std::vector<Row> rows = {
      {0, ArgumentIntent::out, "out"},       {1, ArgumentIntent::inout, "inout"},
      {2, ArgumentIntent::return_, "return"}, {3, ArgumentIntent::in, "in"},
      {4, ArgumentIntent::param, "param"},   {5, ArgumentIntent::metadata, "metadata"},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(argumentIntentFromSerializedId(row.id), row.intent) << row.id;
    EXPECT_EQ(serializedId(row.intent), row.id);
    EXPECT_EQ(name(row.intent), row.name);
  }
}

TEST(ArgumentIntentTest, IdentifiersPastTheLastIntentNameNone) {
  for (uint32_t id : {6u, 7u, 255u, std::numeric_limits<uint32_t>::max()})
    EXPECT_EQ(argumentIntentFromSerializedId(id), std::nullopt) << id;
}

} // namespace
