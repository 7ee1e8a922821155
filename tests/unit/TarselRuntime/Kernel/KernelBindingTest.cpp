// Kernel bindings: each initialiser yields the callable of its kind, and
// the bound closures run through the call machinery.

#include "TarselRuntime/Kernel/KernelBinding.h"

#include "tests/unit/TarselRuntime/KernelCallFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;
using TarselNumerics::ScalarType;
using K = CallableKind;

namespace {

TEST(KernelBinding, EachInitialiserMakesItsKind) {
  const std::pair<std::function<Kernel::Binding()>, K> rows[] = {
      {[] { return Kernel::Binding::inferValue([](Kernel::Inputs, Kernel::Outputs, const Kernel::ExecutionContext &) {}); },
       K::inferValue},
      {[] { return Kernel::Binding::inferType([](Kernel::InputTypes, Kernel::OutputTypes, const Kernel::ExecutionContext &) {}); },
       K::inferType},
      {[] { return KernelBinding::inferValue([](BoundOperands, MutableBoundOperands, const ExecutionContext &) {}); },
       K::deprecatedInferValue},
      {[] { return KernelBinding::inferType([](OperandTypes, TypeInferenceResult, const ExecutionContext &) {}); },
       K::deprecatedInferType},
      {[] {
         return KernelBinding::encodingInferValue(
             [](const ComputeStreamReference &, BoundOperands, MutableBoundOperands, const ExecutionContext &) {});
       },
       K::deprecatedEncodingInferValue},
      {[] { return KernelBinding::initialize([](BoundOperands, const ExecutionContext &) { return KernelState(); }); },
       K::initialize},
      {[] { return KernelBinding::reshape([](OperandTypes, const ExecutionContext &, KernelState &) {}); }, K::reshape},
      {[] { return KernelBinding::prepare([](BoundOperands, const ExecutionContext &, KernelState &) {}); }, K::prepare},
      {[] {
         return KernelBinding::ownedInferValue([](const OwnedInputs &, OwnedOutputs &, const OwnedExecutionContext &) {});
       },
       K::ownedInferValue},
      {[] {
         return KernelBinding::ownedInferType(
             [](const OwnedInputTypes &, OwnedOutputTypes &, const OwnedExecutionContext &) {});
       },
       K::ownedInferType},
      {[] {
         return KernelBinding::ownedPrepare([](const OwnedInputs &, const OwnedExecutionContext &, KernelState &) {});
       },
       K::ownedPrepare},
      {[] {
         return KernelBinding::ownedInitialize(
             [](const OwnedInputs &, const OwnedExecutionContext &) { return KernelState(); });
       },
       K::ownedInitialize},
      {[] {
         return KernelBinding::ownedEncodingInferValue(
             [](const ComputeStreamReference &, const OwnedInputs &, OwnedOutputs &, const OwnedExecutionContext &) {});
       },
       K::ownedEncodingInferValue},
  };
  for (const auto &[make, kind] : rows) {
    SCOPED_TRACE(std::string(name(kind)));
    EXPECT_EQ(make().callable.kind(), kind);
  }
}

TEST(KernelBinding, InferTypeBindingRunsWithTypeViews) {
  const KernelProgram program = makeKernelProgram();
  const Kernel::Binding binding =
      Kernel::Binding::inferType([](Kernel::InputTypes in, Kernel::OutputTypes out, const Kernel::ExecutionContext &) {
        const NDArrayDescriptor input = *in.ndArrayDescriptor(0);
        out.setDescriptor(0, NDArrayDescriptor(input.scalarType(), {input.shape()[0] * 2}));
      });
  std::vector<Register> bank{Operand(OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {3}))), Register()};
  const std::vector<uint32_t> inputs{0}, outputs{1};
  binding.callable.invoke(invocation(program, program.scaleType, bank, inputs, outputs));
  EXPECT_EQ(**bank[1]->getIf<Operand::Kind::type>(),
            OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {6})));
}

TEST(KernelBinding, PrepareReceivesTheStateInOut) {
  const KernelProgram program = makeKernelProgram();
  const CustomObject before = std::make_shared<int>(1);
  const CustomObject after = std::make_shared<int>(2);
  CustomObject seen;
  const Kernel::Binding binding = KernelBinding::prepare([&](BoundOperands in, const ExecutionContext &context,
                                                             KernelState &state) {
    EXPECT_EQ(in.tensorView<float>(0)._start()[1], 2.0f);
    EXPECT_EQ(context.descriptor().name(), "test.stateful");
    seen = state;
    state = after;
  });
  EXPECT_EQ(binding.callable.kind(), K::prepare);
  std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), Operand::custom(before)};
  const std::vector<uint32_t> inputs{0}, outputs{1};
  binding.callable.invoke(invocation(program, program.prepare, bank, inputs, outputs));
  EXPECT_EQ(seen, before);
  EXPECT_EQ(customIn(bank[1]), after);
}

} // namespace
