#include "TarselRuntime/Kernel/OperandList.h"

#include "TarselRuntime/Arrays/NDArrayStorage.h"
#include "TarselRuntime/Arrays/SharedBytes.h"

#include "TarselRuntime/Support/TarselError.h"

#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace TarselRuntime;
using TarselNumerics::ScalarType;

namespace {

SharedNDArray floatArray(std::vector<int64_t> shape) {
  return SharedNDArray(NDArrayDescriptor(ScalarType::float32, std::move(shape)));
}

using TarselRuntimeTests::arrayOperand;

Operand scalarOperand() { return Operand(Scalar(ScalarType::int32, std::nullopt)); }

template <class F> std::string thrownMessage(F &&body) {
  try {
    body();
  } catch (const TarselError &error) {
    return error.what();
  }
  return "<nothing thrown>";
}

TEST(OperandList, PopStateWithoutExpectationLeavesTheList) {
  auto state = std::make_shared<int>(3);
  std::vector<Register> registers{Operand::custom(state), scalarOperand()};
  const std::vector<uint32_t> numbers{0, 1};
  OperandList list(registers, numbers);
  EXPECT_EQ(list.popState(false), std::nullopt);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.registerNumber(0), 0u);
}

TEST(OperandList, PopStateConsumesTheStateObject) {
  auto state = std::make_shared<int>(3);
  std::vector<Register> registers{scalarOperand(), Operand::custom(state)};
  const std::vector<uint32_t> numbers{1, 0};
  OperandList list(registers, numbers);
  std::optional<CustomObject> popped = list.popState(true);
  ASSERT_TRUE(popped.has_value());
  EXPECT_EQ(popped->get(), state.get());
  EXPECT_EQ(list.count(), 1);
  // What was position 1 is now position 0.
  EXPECT_EQ(list.registerNumber(0), 0u);
  EXPECT_EQ(list.operand(0)->kind(), Operand::Kind::scalar);
  // The register still holds the object.
  EXPECT_EQ(registers[1]->kind(), Operand::Kind::custom);
}

TEST(OperandList, PopOfTheWrongKindReturnsNothingAndKeepsTheList) {
  SharedNDArray array = floatArray({2});
  std::vector<Register> registers{arrayOperand(array), Register()};
  const std::vector<uint32_t> numbers{0, 1};
  OperandList list(registers, numbers);
  EXPECT_EQ(list.popComputeStream(), nullptr);
  EXPECT_EQ(list.popState(true), std::nullopt);
  EXPECT_EQ(list.count(), 2);

  // An empty first register is not a state either.
  const std::vector<uint32_t> emptyFirst{1, 0};
  OperandList second(registers, emptyFirst);
  EXPECT_EQ(second.popState(true), std::nullopt);
  EXPECT_EQ(second.count(), 2);
}

TEST(OperandList, PopComputeStreamConsumesTheStream) {
  auto stream = ComputeStream::create();
  std::vector<Register> registers{Operand(stream), scalarOperand()};
  const std::vector<uint32_t> numbers{0, 1};
  OperandList list(registers, numbers);
  EXPECT_EQ(list.popComputeStream(), stream);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.registerNumber(0), 1u);
}

TEST(OperandList, LeadingOperandsOfAnEmptyListAreRefused) {
  std::vector<Register> registers(1);
  OperandList list(registers, {});
  MutableOperandList outputs(registers, {});
  EXPECT_EQ(thrownMessage([&] { list.popState(true); }),
            "Cannot take the state operand of a call without operands");
  EXPECT_EQ(thrownMessage([&] { list.popComputeStream(); }),
            "Cannot take the compute stream operand of a call without operands");
  EXPECT_EQ(thrownMessage([&] { (void)outputs.state(); }),
            "Cannot take the state operand of a call without operands");
  // Without expectation the list is not looked at.
  EXPECT_EQ(list.popState(false), std::nullopt);
}

TEST(OperandList, SharedArraysPerPosition) {
  SharedNDArray array = floatArray({2, 3});
  std::vector<Register> registers{arrayOperand(array), Register(), scalarOperand()};
  const std::vector<uint32_t> numbers{0, 1, 2};
  OperandList list(registers, numbers);
  std::vector<std::optional<SharedNDArray>> arrays = list.sharedNDArrays();
  ASSERT_EQ(arrays.size(), 3u);
  ASSERT_TRUE(arrays[0].has_value());
  EXPECT_EQ(arrays[0]->storage().box(), array.storage().box());
  EXPECT_EQ(arrays[0]->layout(), array.layout());
  EXPECT_FALSE(arrays[1].has_value());
  EXPECT_FALSE(arrays[2].has_value());
  EXPECT_EQ(list.tensorIndices(), std::vector<int64_t>{0});
}

TEST(OperandList, UnownedViewsBecomeSharedOwnershipOfTheSameBytes) {
  std::vector<float> bytes{1, 2, 3, 4, 5, 6};
  const std::vector<int64_t> shape{3}, strides{2};
  NDArrayUnownedView view(reinterpret_cast<std::byte *>(bytes.data()),
                          static_cast<int64_t>(bytes.size() * sizeof(float)), 4,
                          ScalarType::float32, shape, strides);
  std::vector<Register> registers{Operand(UnsafeNDArrayReference{view})};
  const std::vector<uint32_t> numbers{0};
  SharedNDArray shared = OperandList(registers, numbers).sharedNDArray(0);
  EXPECT_EQ(shared.rawView()._view().startAddress(), reinterpret_cast<std::byte *>(&bytes[1]));
  EXPECT_EQ(shared.shape(), DimensionArray({3}));
  EXPECT_EQ(shared.strides(), DimensionArray({2}));
  EXPECT_EQ(shared.scalarType(), ScalarType::float32);
}

TEST(OperandList, UnownedViewsWithNegativeStridesAreRefused) {
  std::vector<float> bytes{1, 2, 3};
  const std::vector<int64_t> shape{3}, strides{-1};
  NDArrayUnownedView view(reinterpret_cast<std::byte *>(bytes.data()), 12, 8, ScalarType::float32,
                          shape, strides);
  std::vector<Register> registers{Operand(UnsafeNDArrayReference{view})};
  const std::vector<uint32_t> numbers{0};
  EXPECT_EQ(thrownMessage([&] { OperandList(registers, numbers).sharedNDArray(0); }),
            "Cannot take shared ownership of negative strided ndarray");
}

TEST(OperandList, SharedArrayOfAPositionWithoutArrayIsRefused) {
  std::vector<Register> registers{scalarOperand(), Register()};
  const std::vector<uint32_t> numbers{0, 1};
  OperandList list(registers, numbers);
  EXPECT_EQ(thrownMessage([&] { list.sharedNDArray(0); }),
            "Operand 0 holds a scalar, not an NDArray");
  EXPECT_EQ(thrownMessage([&] { list.sharedNDArray(1); }),
            "Operand 1 holds an empty register, not an NDArray");
}

TEST(OperandList, TensorIndicesSkipEverythingButArrays) {
  SharedNDArray array = floatArray({1});
  std::vector<Register> registers{arrayOperand(array), Operand::custom(std::make_shared<int>(1)),
                                  Register(), arrayOperand(array)};
  const std::vector<uint32_t> numbers{0, 1, 2, 3};
  EXPECT_EQ(OperandList(registers, numbers).tensorIndices(), (std::vector<int64_t>{0, 3}));
  EXPECT_TRUE(OperandList(registers, {}).tensorIndices().empty());
}

TEST(OperandList, TensorRequirementsComeFromArrayTypesOnly) {
  NDArrayDescriptor descriptor(ScalarType::int8, {4, -1});
  std::vector<Register> registers{Operand(OperandType::ndArray(descriptor)),
                                  Operand(OperandType::image(ImageDescriptor(2, 2, 32))),
                                  arrayOperand(floatArray({4})), Register()};
  const std::vector<uint32_t> numbers{0, 1, 2, 3};
  std::vector<std::optional<NDArrayDescriptor>> requirements =
      OperandList(registers, numbers).tensorRequirementsList();
  ASSERT_EQ(requirements.size(), 4u);
  EXPECT_EQ(requirements[0], descriptor);
  EXPECT_FALSE(requirements[1].has_value());
  EXPECT_FALSE(requirements[2].has_value());
  EXPECT_FALSE(requirements[3].has_value());
}

// Positions and register numbers come from the program file: every
// operation that reaches a register checks both.
TEST(OperandList, PositionsAndRegisterNumbersAreChecked) {
  std::vector<Register> registers{scalarOperand(), scalarOperand()};
  const std::vector<uint32_t> numbers{1, 5};
  OperandList list(registers, numbers);
  MutableOperandList outputs(registers, numbers);
  const std::string badRegister =
      "Operand 1 refers to register 5, but the register file has 2 registers";
  const std::string badPosition = "Operand position 2 is out of range for a call with 2 operands";
  const std::string negativePosition =
      "Operand position -1 is out of range for a call with 2 operands";

  struct Case {
    const char *name;
    std::function<void()> body;
    std::string message;
  };
  const std::vector<Case> cases{
      {"read register", [&] { (void)list[1]; }, badRegister},
      {"read position", [&] { (void)list[2]; }, badPosition},
      {"negative position", [&] { (void)list.operand(-1); }, negativePosition},
      {"shared array", [&] { list.sharedNDArray(1); }, badRegister},
      {"shared arrays", [&] { list.sharedNDArrays(); }, badRegister},
      {"tensor indices", [&] { list.tensorIndices(); }, badRegister},
      {"requirements", [&] { list.tensorRequirementsList(); }, badRegister},
      {"write register", [&] { (void)outputs[1]; }, badRegister},
      {"write position", [&] { outputs.store(2, scalarOperand()); }, badPosition},
      {"mutable shared arrays", [&] { outputs.sharedNDArrays(); }, badRegister},
      {"mutable tensor indices", [&] { outputs.tensorIndices(); }, badRegister},
  };
  for (const Case &c : cases)
    EXPECT_EQ(thrownMessage(c.body), c.message) << c.name;

  // A bad first register number is caught by the leading-operand operations.
  const std::vector<uint32_t> badFirst{9};
  OperandList first(registers, badFirst);
  EXPECT_EQ(thrownMessage([&] { first.popComputeStream(); }),
            "Operand 0 refers to register 9, but the register file has 2 registers");
  EXPECT_EQ(thrownMessage([&] { (void)MutableOperandList(registers, badFirst).state(); }),
            "Operand 0 refers to register 9, but the register file has 2 registers");
}

TEST(MutableOperandList, StateLooksAtTheFirstRegisterWithoutConsuming) {
  auto state = std::make_shared<int>(1);
  std::vector<Register> registers{Operand::custom(state), scalarOperand()};
  const std::vector<uint32_t> numbers{0, 1};
  MutableOperandList outputs(registers, numbers);
  std::optional<CustomObject> first = outputs.state();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->get(), state.get());
  EXPECT_EQ(outputs.count(), 2);

  const std::vector<uint32_t> scalarFirst{1, 0};
  EXPECT_EQ(MutableOperandList(registers, scalarFirst).state(), std::nullopt);
}

TEST(MutableOperandList, StoreSharedArraysWritesOnlyPresentEntries) {
  SharedNDArray old = floatArray({1});
  std::weak_ptr<NDArraySharedStorageBox> oldBox = old.storage().box();
  std::vector<Register> registers{scalarOperand(), arrayOperand(old)};
  old = floatArray({1});
  const std::vector<uint32_t> numbers{0, 1};
  SharedNDArray produced = floatArray({2, 2});
  const std::vector<std::optional<SharedNDArray>> arrays{std::nullopt, produced};
  MutableOperandList(registers, numbers).storeSharedNDArrays(arrays);

  EXPECT_EQ(registers[0]->kind(), Operand::Kind::scalar);
  const auto *stored = registers[1]->getIf<Operand::Kind::ndArray>();
  ASSERT_NE(stored, nullptr);
  const auto *shared = std::get_if<SharedNDArray>(&stored->backing);
  ASSERT_NE(shared, nullptr);
  // Stored without copying: the register shares the produced box.
  EXPECT_EQ(shared->storage().box(), produced.storage().box());
  // The array the register held before was released.
  EXPECT_TRUE(oldBox.expired());
}

TEST(MutableOperandList, StoreTensorRequirementsWritesArrayTypes) {
  std::vector<Register> registers{Register(), scalarOperand()};
  const std::vector<uint32_t> numbers{1, 0};
  NDArrayDescriptor descriptor(ScalarType::uint8, {3});
  const std::vector<std::optional<NDArrayDescriptor>> requirements{std::nullopt, descriptor};
  MutableOperandList(registers, numbers).storeTensorRequirements(requirements);
  EXPECT_EQ(registers[1]->kind(), Operand::Kind::scalar);
  ASSERT_TRUE(registers[0].has_value());
  const auto *type = registers[0]->getIf<Operand::Kind::type>();
  ASSERT_NE(type, nullptr);
  ASSERT_NE((*type)->ndArrayDescriptor(), nullptr);
  EXPECT_EQ(*(*type)->ndArrayDescriptor(), descriptor);
}

TEST(MutableOperandList, RefusedStoresLeaveEveryRegisterAsItWas) {
  std::vector<Register> registers{Register(), Register()};
  SharedNDArray array = floatArray({1});
  const std::vector<uint32_t> numbers{0, 1};
  MutableOperandList outputs(registers, numbers);

  const std::vector<std::optional<SharedNDArray>> oneArray{array};
  EXPECT_EQ(thrownMessage([&] { outputs.storeSharedNDArrays(oneArray); }),
            "Expected 2 arrays, one per operand, but got 1");
  const std::vector<std::optional<NDArrayDescriptor>> threeTypes(3);
  EXPECT_EQ(thrownMessage([&] { outputs.storeTensorRequirements(threeTypes); }),
            "Expected 2 array types, one per operand, but got 3");

  // A bad register number in the last position: the first is not written.
  const std::vector<uint32_t> badLast{0, 7};
  const std::vector<std::optional<SharedNDArray>> twoArrays{array, array};
  EXPECT_EQ(
      thrownMessage([&] { MutableOperandList(registers, badLast).storeSharedNDArrays(twoArrays); }),
      "Operand 1 refers to register 7, but the register file has 2 registers");
  EXPECT_FALSE(registers[0].has_value());
  EXPECT_FALSE(registers[1].has_value());
}

/// A register holding an int32 array over read-only storage wrapping
/// `bytes` (as constants over a program's mapping are).
Register readOnlyArray(std::vector<std::byte> &bytes, std::vector<int64_t> shape, int64_t offset = 0) {
  auto backing = SharedMutableBytes::make({bytes.data(), bytes.data() + bytes.size()}, [](SharedMutableBytes::Buffer) {});
  NDArraySharedStorage whole = NDArraySharedStorage::readOnly(SharedBytes(backing));
  return arrayOperand(SharedNDArray(NDArraySharedStorage(whole.box(), offset), DimensionArray(shape), ScalarType::int32));
}

TEST(OperandList, WritableViewsOfReadOnlyArraysAreViewsOfAPrivateCopy) {
  std::vector<std::byte> bytes = TarselRuntimeTests::bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
  const std::vector<std::byte> original = bytes;
  // The array starts at the second element.
  std::vector<Register> registers{readOnlyArray(bytes, {2}, 4)};
  const Register constant = registers[0];
  const std::vector<uint32_t> numbers{0};
  const NDArrayMutableRawView view = MutableOperandList(registers, numbers).mutableRawTensorView(0);
  ASSERT_NE(view._start(), bytes.data() + 4);
  EXPECT_EQ(std::vector<std::byte>(view._start(), view._start() + 8),
            std::vector<std::byte>(original.begin() + 4, original.end()));
  view.view<int32_t>()._start()[1] = 99;
  EXPECT_EQ(bytes, original);
  // The register now holds the copy, with the layout it had; whoever else
  // held the constant still has it.
  const SharedNDArray copy = OperandList(registers, numbers).sharedNDArray(0);
  EXPECT_FALSE(copy.storage().box()->isReadOnly());
  EXPECT_EQ(copy.shape(), DimensionArray({2}));
  EXPECT_EQ(copy.rawView()._view().startAddress(), view._start());
  EXPECT_EQ(OperandList(std::span<const Register>(&constant, 1), numbers).sharedNDArray(0).rawView()._view().startAddress(),
            bytes.data() + 4);
  // A second writable view reuses the copy.
  EXPECT_EQ(MutableOperandList(registers, numbers).mutableRawTensorView(0)._start(), view._start());
}

TEST(OperandList, WritableArraysOverOrdinaryStorageAreWrittenInPlace) {
  SharedNDArray array = floatArray({3});
  std::vector<Register> registers{arrayOperand(array)};
  const std::vector<uint32_t> numbers{0};
  EXPECT_EQ(MutableOperandList(registers, numbers).mutableRawTensorView(0)._start(),
            array.rawView()._view().startAddress());
}

} // namespace
