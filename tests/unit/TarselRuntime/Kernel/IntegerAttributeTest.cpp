// The integer payload of integer and enumeration attributes.

#include "TarselRuntime/Kernel/IntegerAttribute.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

using namespace TarselRuntime;
using namespace TarselTestSupport;

namespace {

TEST(IntegerAttributeTest, ReadsEnumerationAndIntegerValuesAndNothingElse) {
  ProgramFileBuilder builder;
  const uint32_t enumeration = builder.addEnumAttr(-3, "minus_three");
  const uint32_t integer = builder.addIntegerAttr(int64_t{1} << 40);
  const uint32_t zeroEnum = builder.addEnumAttr(0, "zero"); // the default value is not stored
  const uint32_t text = builder.addStringAttr("4");
  const uint32_t floating = builder.addFloatAttr(4.0);
  const uint32_t boolean = builder.addBooleanAttr();
  const auto program =
      std::make_shared<const Zulk::Program>(TarselRuntimeTests::programFromBuiltFile(builder.build()));

  EXPECT_EQ(zulkIntegerAttrValue(Attribute(program, enumeration)), -3);
  EXPECT_EQ(zulkIntegerAttrValue(Attribute(program, integer)), int64_t{1} << 40);
  EXPECT_EQ(zulkIntegerAttrValue(Attribute(program, zeroEnum)), 0);
  for (uint32_t other : {text, floating, boolean})
    EXPECT_EQ(zulkIntegerAttrValue(Attribute(program, other)), std::nullopt) << other;
}

} // namespace
