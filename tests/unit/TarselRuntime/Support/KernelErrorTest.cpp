#include "TarselRuntime/Support/KernelError.h"

#include <gtest/gtest.h>

#include <string>

using TarselRuntime::KernelError;
using TarselRuntime::ScalarType;

namespace {

TEST(KernelErrorTest, DescriptionsOfBothKinds) {
  const std::pair<KernelError, std::string> cases[] = {
      {KernelError::invalidParameters("tarsel.add", "Cannot broadcast shapes [2, 3] and [4]"),
       "Kernel tarsel.add invoked with invalid parameters. Cannot broadcast shapes [2, 3] and [4]"},
      {KernelError::unsupportedType("tarsel.sin", ScalarType::int4),
       "Kernel tarsel.sin does not support scalar type int4."},
      // An empty detail keeps the trailing blank.
      {KernelError::invalidParameters("k", ""), "Kernel k invoked with invalid parameters. "},
  };
  for (const auto &[error, description] : cases) {
    EXPECT_EQ(error.errorDescription(), description);
    EXPECT_EQ(std::string(error.what()), description);
  }
}

TEST(KernelErrorTest, KindCarriesItsPayload) {
  KernelError invalid = KernelError::invalidParameters("tarsel.pad", "bad pad");
  ASSERT_NE(invalid.invalidParametersMessage(), nullptr);
  EXPECT_EQ(*invalid.invalidParametersMessage(), "bad pad");
  KernelError unsupported = KernelError::unsupportedType("tarsel.cos", ScalarType::cfloat32);
  EXPECT_EQ(unsupported.invalidParametersMessage(), nullptr);
  ASSERT_TRUE(std::holds_alternative<KernelError::UnsupportedType>(unsupported.kind()));
  EXPECT_EQ(std::get<KernelError::UnsupportedType>(unsupported.kind()).scalarType,
            ScalarType::cfloat32);
  EXPECT_EQ(unsupported.kernelName(), "tarsel.cos");
}

TEST(KernelErrorTest, CopiesShareTheTextAndSurviveMoves) {
  KernelError original = KernelError::invalidParameters("tarsel.add", "bad shapes");
  const KernelError copy = original;
  // Copies share one record, so copying a thrown error cannot fail.
  EXPECT_EQ(&copy.errorDescription(), &original.errorDescription());
  EXPECT_EQ(copy, original);
  KernelError moved = std::move(original);
  // A moved-from error still describes itself.
  EXPECT_STREQ(original.what(), "Kernel tarsel.add invoked with invalid parameters. bad shapes");
  EXPECT_EQ(moved, copy);
  EXPECT_FALSE(moved == KernelError::invalidParameters("tarsel.add", "other"));
  EXPECT_FALSE(moved == KernelError::invalidParameters("tarsel.sub", "bad shapes"));
  try {
    throw moved;
  } catch (const std::exception &error) {
    EXPECT_STREQ(error.what(), "Kernel tarsel.add invoked with invalid parameters. bad shapes");
  }
}

TEST(KernelErrorTest, AsKernelErrorNamesRefusalsOfTheLayersBelowAfterTheKernel) {
  EXPECT_EQ(TarselRuntime::asKernelError("tarsel.fill", [] { return 42; }), 42);
  try {
    TarselRuntime::asKernelError("tarsel.fill", [] { throw TarselRuntime::TarselError::invalidValue("bad layout"); });
    ADD_FAILURE() << "nothing thrown";
  } catch (const KernelError &error) {
    EXPECT_EQ(error, KernelError::invalidParameters("tarsel.fill", "bad layout"));
  }
  // A kernel's own error keeps its name and kind.
  try {
    TarselRuntime::asKernelError("tarsel.fill", [] { throw KernelError::unsupportedType("ImageType", ScalarType::int4); });
    ADD_FAILURE() << "nothing thrown";
  } catch (const KernelError &error) {
    EXPECT_EQ(error, KernelError::unsupportedType("ImageType", ScalarType::int4));
  }
}

} // namespace
