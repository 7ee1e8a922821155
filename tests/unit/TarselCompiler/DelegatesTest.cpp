// Delegate plug-in interfaces: the shared byte buffer and the defaults of a
// binary generator.
#include "TarselCompiler/CompilerErrors.h"
#include "TarselCompiler/Delegates.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

using namespace TarselCompiler::Compiler;
using namespace TarselCompiler::Compiler::Delegates;

TEST(SharedBytecodeTest, EmptyRangesAreRefused) {
  std::array<std::byte, 2> bytes{};
  for (ByteRange range : {ByteRange(), ByteRange(bytes.data(), 0)}) {
    try {
      SharedBytecode::make(range);
      FAIL() << "an empty range was accepted";
    } catch (const std::invalid_argument &error) {
      EXPECT_STREQ(error.what(), "Cannot create BytecodeBuffer with empty bytes");
    }
  }
}

TEST(SharedBytecodeTest, TheDeallocatorRunsOnceWhenTheLastReferenceGoes) {
  std::array<std::byte, 3> bytes{};
  int calls = 0;
  ByteRange released;
  {
    auto buffer = SharedBytecode::make(bytes, [&](ByteRange range) {
      ++calls;
      released = range;
    });
    auto copy = buffer;
    buffer.reset();
    EXPECT_EQ(calls, 0);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(released.data(), bytes.data());
  EXPECT_EQ(released.size(), 3u);
}

TEST(IRConfigurationTest, FlagsDefaultToFalse) {
  IRConfiguration plain(1, 2, 3);
  EXPECT_TRUE(plain.perOpVersions.empty());
  EXPECT_FALSE(plain.supportsPartialCompilation);
  EXPECT_FALSE(plain.supportsExternalResources);
  IRConfiguration partial(1, 2, 3, true);
  EXPECT_TRUE(partial.supportsPartialCompilation);
  EXPECT_FALSE(partial.supportsExternalResources);
  EXPECT_EQ(partial.dialectVersion(), 2);
}

namespace {

/// Provides only the plain compile form and records what reaches it.
class PlainGenerator : public BinaryGenerator {
public:
  using BinaryGenerator::compile;
  std::string identifier() const override { return "plain"; }
  IRConfiguration configuration() const override { return IRConfiguration(1, 2, 3); }
  std::shared_ptr<SharedBytecode> compile(ByteRange moduleBytecode, const std::string &outputURL,
                                          const CompilationContext &context) override {
    ++calls;
    lastOutput = outputURL;
    lastPrintIR = context.debugConfiguration.printIRAfterAll;
    return SharedBytecode::make(moduleBytecode);
  }
  int calls = 0;
  std::string lastOutput;
  bool lastPrintIR = false;
};

class BareGenerator : public BinaryGenerator {
public:
  std::string identifier() const override { return "bare"; }
  IRConfiguration configuration() const override { return IRConfiguration(1, 2, 3); }
};

void expectNotImplemented(const std::function<void()> &call) {
  try {
    call();
    FAIL() << "no error";
  } catch (const Errors &error) {
    EXPECT_EQ(error.kind(), Errors::Kind::notImplementedError);
  }
}

} // namespace

TEST(BinaryGeneratorTest, DefaultsReachThePlainFormOrThrow) {
  std::array<std::byte, 1> bytes{};
  PlainGenerator generator;
  CompilationContext context;
  context.debugConfiguration.printIRAfterAll = true;
  generator.compile(bytes, std::nullopt, "out", context);
  EXPECT_EQ(generator.calls, 1);
  expectNotImplemented([&] { generator.compile(bytes, std::optional<std::string>("mid"), "out", context); });

  BinaryGeneratorContext withInput{"in", context, nullptr};
  expectNotImplemented([&] { generator.compile(bytes, "out", withInput); });
  BinaryGeneratorContext withoutInput{std::nullopt, context, nullptr};
  generator.compile(bytes, "out2", withoutInput);
  EXPECT_EQ(generator.calls, 2);
  EXPECT_EQ(generator.lastOutput, "out2");
  EXPECT_TRUE(generator.lastPrintIR);
}

TEST(BinaryGeneratorTest, AGeneratorWithoutFormsSupportsNothing) {
  std::array<std::byte, 1> bytes{};
  BareGenerator generator;
  EXPECT_FALSE(generator.supportsPartialCompilation());
  expectNotImplemented([&] { generator.compiledModuleBytecode("file", bytes); });
  expectNotImplemented([&] { generator.compile(bytes, "out", CompilationContext{}); });
}
