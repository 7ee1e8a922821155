#include "TarselRuntime/Execution/Context.h"

#include "TarselRuntime/Support/TarselError.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace TarselRuntime;

namespace {

Operand integer(uint64_t value) {
  Scalar scalar(ScalarType::int64, std::nullopt);
  scalar.rawStorage = value;
  return Operand(scalar);
}

OperandType threeSlots() {
  return OperandType::context({OperandType::scalar(ScalarType::int64), OperandType::computeStream(),
                               OperandType::scalar(ScalarType::float32)});
}

uint64_t rawValue(const Register &reg) {
  const Scalar *scalar = reg ? reg->getIf<Operand::Kind::scalar>() : nullptr;
  return scalar ? scalar->rawStorage : ~uint64_t{0};
}

TEST(ContextTest, StartsWithOneEmptySlotPerSlotType) {
  const Context context(threeSlots());
  EXPECT_EQ(context.slotCount(), 3u);
  EXPECT_EQ(context.slotTypes(), *threeSlots().contextTypes());
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_FALSE(context.slot(i).has_value()) << i;
}

TEST(ContextTest, RefusesATypeOfAnotherKind) {
  try {
    Context context(OperandType::scalar(ScalarType::int64));
    FAIL() << "no error";
  } catch (const TarselError &error) {
    EXPECT_EQ(error.message(), "Context must be constructed with a .context type");
  }
}

TEST(ContextTest, StoresReplacesAndClearsSlots) {
  Context context(threeSlots());
  context.setSlot(2, integer(7));
  EXPECT_EQ(rawValue(context.slot(2)), 7u);
  context.setSlot(2, integer(9));
  EXPECT_EQ(rawValue(context.slot(2)), 9u);
  EXPECT_FALSE(context.slot(0).has_value());
  context.setSlot(2, std::nullopt);
  EXPECT_FALSE(context.slot(2).has_value());
}

TEST(ContextTest, RefusesSlotsOutOfRange) {
  Context context(threeSlots());
  EXPECT_THROW(context.setSlot(3, integer(1)), TarselError);
  EXPECT_THROW((void)context.slot(3), TarselError);
}

TEST(ContextTest, ConcurrentWritersAndReadersSeeWholeValues) {
  Context context(threeSlots());
  context.setSlot(0, integer(0));
  std::vector<std::thread> threads;
  for (uint64_t writer = 1; writer <= 4; ++writer)
    threads.emplace_back([&context, writer] {
      for (int i = 0; i < 1000; ++i)
        context.setSlot(0, integer(writer));
    });
  bool onlyWrittenValues = true;
  threads.emplace_back([&] {
    for (int i = 0; i < 1000; ++i)
      onlyWrittenValues = onlyWrittenValues && rawValue(context.slot(0)) <= 4;
  });
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_TRUE(onlyWrittenValues);
  EXPECT_GE(rawValue(context.slot(0)), 1u);
  EXPECT_LE(rawValue(context.slot(0)), 4u);
}

} // namespace
