// Kernel operand logging: which operands of a call reach the intermediate
// logger, and which callables log them.

#include "TarselRuntime/Kernel/KernelOperandLogging.h"

#include "TarselRuntime/Kernel/IntermediateViews.h"
#include "TarselRuntime/Support/KernelError.h"
#include "tests/unit/TarselRuntime/KernelCallFixture.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselRuntimeTests;
using TarselNumerics::ScalarType;
using K = CallableKind;

namespace {

constexpr uint64_t zulkId = 7;
const TarselCommon::CompileIdentifiers key(zulkId, std::numeric_limits<uint64_t>::max());

/// One callback of the logger.
struct Logged {
  Intermediate::Kind kind;
  std::vector<uint32_t> positions; // ascending
  std::vector<std::vector<float>> arrays; // per position, empty for an image
  TarselCommon::CompileIdentifiers key;
  std::size_t messageCount;
};

IntermediateLogger recordingLogger(std::vector<Logged> &log, bool enabled, bool listed,
                                   std::optional<Intermediate::Mask> mask = std::nullopt) {
  IntermediateLogger::Configuration::OperationSet operations;
  if (listed)
    operations.insert(key);
  IntermediateLogger::Configuration::MaskMap masks;
  if (mask)
    masks.emplace(key, *mask);
  return IntermediateLogger(
      enabled, IntermediateLogger::Configuration(std::move(operations), std::move(masks)),
      [&log](const Intermediate::Views &views, const TarselCommon::CompileIdentifiers &ids,
             const std::vector<Intermediate::LogMessage> &messages) {
        Logged entry{views.kind(), {}, {}, ids, messages.size()};
        for (const Intermediate::Identifier &id : views.keys()) {
          EXPECT_FALSE(id.name.has_value());
          entry.positions.push_back(id.position);
        }
        std::sort(entry.positions.begin(), entry.positions.end());
        for (uint32_t position : entry.positions)
          entry.arrays.push_back(floatsIn(views.operands().at(Intermediate::Identifier(std::nullopt, position))));
        log.push_back(std::move(entry));
      });
}

Intermediate::Mask maskWithInputs(std::initializer_list<uint32_t> positions) {
  Intermediate::Mask mask;
  mask.setPositions(positions, Intermediate::Kind::input);
  return mask;
}

TEST(KernelOperandLogging, SelectsTheConfiguredPositions) {
  // 0 and 1 arrays, 2 an image, 3 a scalar, 4 empty.
  std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), arrayOperand(floats({3, 4}, {2})),
                             Operand(PixelBuffer::create(2, 2, 32)), Operand(Scalar(ScalarType::int8, std::nullopt)),
                             Register()};
  const std::vector<uint32_t> numbers{0, 1, 2, 3, 4};
  Intermediate::Mask allOutputs = maskWithInputs({1});
  allOutputs.setAll(Intermediate::Kind::output);
  struct Row {
    const char *what;
    bool enabled, listed;
    std::optional<Intermediate::Mask> mask;
    Intermediate::Kind kind;
    std::optional<std::vector<uint32_t>> expected; // none: no callback
  };
  const Row rows[] = {
      {"disabled", false, true, std::nullopt, Intermediate::Kind::input, std::nullopt},
      {"not listed", true, false, std::nullopt, Intermediate::Kind::input, std::nullopt},
      {"not listed, with a mask", true, false, maskWithInputs({0, 1}), Intermediate::Kind::input, std::nullopt},
      // Scalars and empty registers cannot be presented and are left out.
      {"no mask", true, true, std::nullopt, Intermediate::Kind::input, std::vector<uint32_t>{0, 1, 2}},
      {"only bit 1", true, true, maskWithInputs({1}), Intermediate::Kind::input, std::vector<uint32_t>{1}},
      {"bits for inputs only", true, true, maskWithInputs({1}), Intermediate::Kind::output, std::vector<uint32_t>{}},
      {"every output", true, true, allOutputs, Intermediate::Kind::output, std::vector<uint32_t>{0, 1, 2}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Logged> log;
    logKernelOperands(recordingLogger(log, row.enabled, row.listed, row.mask), bank, numbers, zulkId, row.kind);
    if (!row.expected) {
      EXPECT_TRUE(log.empty());
      continue;
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, row.kind);
    EXPECT_EQ(log[0].positions, *row.expected);
    EXPECT_EQ(log[0].key, key);
    EXPECT_EQ(log[0].messageCount, 0u);
  }
}

TEST(KernelOperandLogging, ViewsShareTheRegistersStorage) {
  const SharedNDArray array = floats({1, 2}, {2});
  std::vector<Register> bank{arrayOperand(array)};
  const std::vector<uint32_t> numbers{0};
  bool called = false;
  IntermediateLogger logger(true, IntermediateLogger::Configuration({key}, {}),
                            [&](const Intermediate::Views &views, const TarselCommon::CompileIdentifiers &,
                                const std::vector<Intermediate::LogMessage> &) {
                              called = true;
                              const InferenceValue::View view = views[Intermediate::Identifier(std::nullopt, 0)];
                              EXPECT_EQ(view.ndArray()->_view().startAddress(), array.rawView()._view().startAddress());
                              EXPECT_EQ(errorText([&] { views[Intermediate::Identifier("x", 0)]; }),
                                        "No intermediate input is recorded at position 0 (\"x\")");
                            });
  logKernelOperands(logger, bank, numbers, zulkId, Intermediate::Kind::input);
  EXPECT_TRUE(called);
}

TEST(KernelOperandLogging, BadRegisterNumbersAreRefused) {
  std::vector<Register> bank{arrayOperand(floats({1, 2}, {2}))};
  const std::vector<uint32_t> numbers{0, 3};
  std::vector<Logged> log;
  EXPECT_EQ(errorText([&] {
              logKernelOperands(recordingLogger(log, true, true), bank, numbers, zulkId, Intermediate::Kind::input);
            }),
            "Operand 1 refers to register 3, but the register file has 1 registers");
  EXPECT_TRUE(log.empty());
}

TEST(IntermediateViews, InsertStoresArraysWithoutOwningThem) {
  std::vector<float> caller{5, 6};
  const std::vector<int64_t> shape{2};
  NDArrayUnownedView unowned(reinterpret_cast<std::byte *>(caller.data()), 8, 0, ScalarType::float32, shape);
  Intermediate::Views views(Intermediate::Kind::output);
  const Intermediate::Identifier id("y", 1);
  views.insert(NDArrayRawView(unowned), id);
  EXPECT_TRUE(std::holds_alternative<NDArrayUnownedView>(views.operands().at(id).getIf<Operand::Kind::ndArray>()->backing));
  EXPECT_EQ(floatsIn(views.operands().at(id)), caller);
  const auto image = PixelBuffer::create(1, 1, 32);
  views.insert(image, id); // replaces
  EXPECT_EQ(views[id].image(), image);
  EXPECT_EQ(views.keys().size(), 1u);
}

/// Value-inference kinds log their inputs before the kernel and their
/// outputs after it; no other kind logs.
TEST(KernelOperandLogging, CallablesLogTheirOperands) {
  const KernelProgram program = makeKernelProgram();
  struct Row {
    K kind;
    bool logs;
  };
  const Row rows[] = {
      {K::inferValue, true},   {K::deprecatedInferValue, true},           {K::ownedInferValue, true},
      {K::encode, false},      {K::deprecatedEncodingInferValue, false}, {K::ownedEncodingInferValue, false},
      {K::inferType, false},   {K::deprecatedInferType, false},          {K::ownedInferType, false},
  };
  for (const Row &row : rows) {
    for (bool throws : {false, true}) {
      SCOPED_TRACE(std::string(name(row.kind)) + (throws ? " throwing" : ""));
      // 0 a stream, 1 the input, 2 the output.
      std::vector<Register> bank{Operand(ComputeStream::create()), arrayOperand(floats({1, 2}, {2})),
                                 arrayOperand(floats({0, 0}, {2}))};
      const bool encoding = row.kind == K::encode || row.kind == K::deprecatedEncodingInferValue ||
                            row.kind == K::ownedEncodingInferValue;
      const std::vector<uint32_t> inputs = encoding ? std::vector<uint32_t>{0, 1} : std::vector<uint32_t>{1};
      const std::vector<uint32_t> outputs{2};
      std::vector<Logged> log;
      Probe probe;
      if (throws)
        probe.error = KernelError::invalidParameters("test.scale", "boom");
      const Callable callable = probeCallable(row.kind, probe);
      try {
        callable.invoke(invocation(program, encoding ? program.encode : program.scale, bank, inputs, outputs,
                                   recordingLogger(log, true, true)));
      } catch (const KernelError &) {
        EXPECT_TRUE(throws);
      }
      if (!row.logs) {
        EXPECT_TRUE(log.empty());
        continue;
      }
      ASSERT_EQ(log.size(), throws ? 1u : 2u);
      EXPECT_EQ(log[0].kind, Intermediate::Kind::input);
      EXPECT_EQ(log[0].arrays, (std::vector<std::vector<float>>{{1, 2}}));
      if (!throws) {
        EXPECT_EQ(log[1].kind, Intermediate::Kind::output);
        EXPECT_EQ(log[1].arrays, (std::vector<std::vector<float>>{{0, 0}}));
      }
    }
  }
}

TEST(KernelOperandLogging, OutputsAreLoggedAfterTheKernelWroteThem) {
  const KernelProgram program = makeKernelProgram();
  const Callable callable = Callable::make<K::ownedInferValue>(
      [](const OwnedInputs &, OwnedOutputs &out, const OwnedExecutionContext &) {
        UniqueNDArray produced(NDArrayDescriptor(ScalarType::float32, {2}));
        produced.mutableRawView().view<float>()._start()[0] = 9;
        produced.mutableRawView().view<float>()._start()[1] = 8;
        out.setNDArray(std::move(produced), 0);
      });
  std::vector<Register> bank{arrayOperand(floats({1, 2}, {2})), Register()};
  const std::vector<uint32_t> inputs{0}, outputs{1};
  std::vector<Logged> log;
  callable.invoke(invocation(program, program.scale, bank, inputs, outputs, recordingLogger(log, true, true)));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].arrays, (std::vector<std::vector<float>>{{9, 8}}));
}

} // namespace
