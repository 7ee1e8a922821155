#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Kernel/Operand.h"

#include <gtest/gtest.h>

using namespace TarselRuntime;

namespace {

TEST(Operand, KindFollowsThePayload) {
  Operand scalar(Scalar(TarselNumerics::ScalarType::int8, std::nullopt));
  EXPECT_EQ(scalar.kind(), Operand::Kind::scalar);
  ASSERT_NE(scalar.getIf<Operand::Kind::scalar>(), nullptr);
  EXPECT_EQ(scalar.getIf<Operand::Kind::ndArray>(), nullptr);

  Operand type(OperandType::scalar(TarselNumerics::ScalarType::float32));
  EXPECT_EQ(type.kind(), Operand::Kind::type);
  EXPECT_EQ((*type.getIf<Operand::Kind::type>())->kind(), OperandType::Kind::scalar);

  auto state = std::make_shared<int>(7);
  Operand custom = Operand::custom(state);
  EXPECT_EQ(custom.kind(), Operand::Kind::custom);
  EXPECT_EQ(state.use_count(), 2);
  EXPECT_EQ(Operand::kindName(custom.kind()), "custom");
}

TEST(Operand, RegistersRetainAndReleaseTheirPayload) {
  SharedNDArray array(NDArrayDescriptor(TarselNumerics::ScalarType::float32, {4}));
  std::weak_ptr<NDArraySharedStorageBox> box = array.storage().box();
  std::vector<Register> registers(2);
  registers[0] = Operand(UnsafeNDArrayReference{array});
  registers[1] = registers[0];
  array = SharedNDArray(NDArrayDescriptor(TarselNumerics::ScalarType::float32, {1}));
  EXPECT_FALSE(box.expired());
  registers[0].reset();
  EXPECT_FALSE(box.expired());
  registers[1] = Operand(Scalar(TarselNumerics::ScalarType::int8, std::nullopt));
  EXPECT_TRUE(box.expired());
}

} // namespace
