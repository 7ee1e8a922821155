// The newer interface's kernel descriptor: names, kinds, hidden compute
// streams, operand types, intents and attributes read from a program.

#include "TarselRuntime/Kernel/KernelDescriptor.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/KernelError.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselRuntimeTests::malformedText;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

/// The description of the KernelError `body` throws; fails when it throws
/// none.
std::string kernelErrorText(auto &&body) {
  try {
    body();
  } catch (const KernelError &error) {
    return error.what();
  }
  ADD_FAILURE() << "no KernelError was thrown";
  return {};
}

/// A program with two array types, a compute stream, an image and a
/// handful of kernel symbols.
struct KernelProgram {
  uint32_t matrix = 0; // float32 [2, 3]
  uint32_t vector = 0; // int32 [4]
  uint32_t stream = 0;
  uint32_t image = 0;
  uint32_t axisAttribute = 0;
  std::shared_ptr<const Zulk::Program> program;

  /// Symbols, by what the tests name them.
  uint32_t add = 0, encodingAdd = 0, encodeSymbol = 0, typeInference = 0, programFunction = 0,
           allIntents = 0, imageInput = 0, badIntent = 0, badType = 0, notADictionary = 0, badName = 0;

  KernelProgram() {
    ProgramFileBuilder b;
    const uint32_t f32 = b.addScalarType(ScalarType::float32);
    const uint32_t i32 = b.addScalarType(ScalarType::int32);
    matrix = b.addNDArrayType({.elementType = f32, .shape = {2, 3}});
    vector = b.addNDArrayType({.elementType = i32, .shape = {4}});
    stream = b.addComputeStreamType();
    image = b.addImageType({.height = 4, .width = 4, .fourCC = 0x42475241});
    axisAttribute = b.addIntegerAttr(-1);
    const uint32_t attributes = b.addDictionaryAttr({{"axis", axisAttribute}});
    const auto ret = OutputIntent::return_;

    add = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.add", .inputTypes = {matrix, vector},
                       .resultTypes = {matrix}, .outputIntents = {ret}, .attributes = attributes});
    encodingAdd = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.add", .inputTypes = {stream, vector, matrix},
                               .resultTypes = {vector}, .outputIntents = {ret}});
    encodeSymbol = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MEtarsel.copy", .inputTypes = {stream, matrix},
                                .resultTypes = {}, .outputIntents = {}});
    typeInference = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MTtarsel.add"});
    programFunction = b.addSymbol({.name = "#main"});
    allIntents = b.addSymbol(
        {.kind = SymbolKind::kernel, .name = "_MVtarsel.many", .resultTypes = {matrix, matrix, matrix, matrix, matrix, matrix},
         .outputIntents = {OutputIntent::out, OutputIntent::inout, OutputIntent::return_, OutputIntent::in,
                           OutputIntent::param, OutputIntent::metadata}});
    imageInput = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.resize", .inputTypes = {image},
                              .resultTypes = {image}, .outputIntents = {ret}});
    badIntent = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.bad", .resultTypes = {matrix},
                             .outputIntents = {static_cast<OutputIntent>(6)}});
    badType = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.bad", .inputTypes = {999},
                           .resultTypes = {}, .outputIntents = {}});
    notADictionary = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.bad", .attributes = axisAttribute});
    badName = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MQtarsel.bad"});
    program = std::make_shared<const Zulk::Program>(programFromBuiltFile(b.build()));
  }

  Kernel::Descriptor descriptor(uint32_t symbol) const { return Kernel::Descriptor(program, symbol, 7); }
};

const KernelProgram &kernelProgram() {
  static const KernelProgram program;
  return program;
}

TEST(KernelDescriptorTest, NameKindAndOperandsOfAPlainKernel) {
  const KernelProgram &p = kernelProgram();
  const Kernel::Descriptor descriptor = p.descriptor(p.add);
  EXPECT_EQ(descriptor.name(), "tarsel.add");
  EXPECT_EQ(descriptor.kind(), Kernel::Kind::inferValue);
  EXPECT_FALSE(descriptor.isTypeInference());
  EXPECT_EQ(descriptor.zulkId(), 7u);
  EXPECT_EQ(descriptor.symbolIndex(), p.add);
  EXPECT_EQ(&descriptor.symbol(), &p.program->symbol(p.add));

  ASSERT_EQ(descriptor.inputCount(), 2);
  EXPECT_EQ(*descriptor.input(0).ndArray(), NDArrayDescriptor(ScalarType::float32, {2, 3}));
  EXPECT_EQ(*descriptor.input(1).ndArray(), NDArrayDescriptor(ScalarType::int32, {4}));
  ASSERT_EQ(descriptor.outputCount(), 1);
  EXPECT_EQ(*descriptor.output(0).ndArray(), NDArrayDescriptor(ScalarType::float32, {2, 3}));
  EXPECT_EQ(descriptor.outputIntent(0), ArgumentIntent::return_);
  EXPECT_EQ(descriptor.attributes().attribute("axis")->integerValue(), -1);
}

TEST(KernelDescriptorTest, ALeadingComputeStreamIsHiddenAndMakesValueInferenceAnEncode) {
  const KernelProgram &p = kernelProgram();
  struct Row {
    uint32_t symbol;
    Kernel::Kind kind;
    int64_t inputCount;
    NDArrayDescriptor firstInput;
  };
  const std::vector<Row> rows = {
      {p.encodingAdd, Kernel::Kind::encode, 2, NDArrayDescriptor(ScalarType::int32, {4})},
      {p.encodeSymbol, Kernel::Kind::encode, 1, NDArrayDescriptor(ScalarType::float32, {2, 3})},
  };
  for (const Row &row : rows) {
    const Kernel::Descriptor descriptor = p.descriptor(row.symbol);
    EXPECT_EQ(descriptor.kind(), row.kind) << row.symbol;
    EXPECT_FALSE(descriptor.isTypeInference());
    EXPECT_EQ(descriptor.inputCount(), row.inputCount);
    EXPECT_EQ(*descriptor.input(0).ndArray(), row.firstInput);
  }
  // The last visible input is the vector's last entry, not past it.
  EXPECT_EQ(*p.descriptor(p.encodingAdd).input(1).ndArray(), NDArrayDescriptor(ScalarType::float32, {2, 3}));
}

TEST(KernelDescriptorTest, SymbolsWithoutOperandsAndProgramFunctionNames) {
  const KernelProgram &p = kernelProgram();
  const Kernel::Descriptor inferType = p.descriptor(p.typeInference);
  EXPECT_EQ(inferType.kind(), Kernel::Kind::inferType);
  EXPECT_TRUE(inferType.isTypeInference());
  EXPECT_EQ(inferType.inputCount(), 0);
  EXPECT_EQ(inferType.outputCount(), 0);

  const Kernel::Descriptor function = p.descriptor(p.programFunction);
  EXPECT_EQ(function.name(), "main");
  EXPECT_EQ(function.kind(), Kernel::Kind::inferType);
}

TEST(KernelDescriptorTest, IntentBytesMapInStoredOrder) {
  const KernelProgram &p = kernelProgram();
  const Kernel::Descriptor descriptor = p.descriptor(p.allIntents);
  const std::vector<ArgumentIntent> expected = {ArgumentIntent::out,     ArgumentIntent::inout,
                                                ArgumentIntent::return_, ArgumentIntent::in,
                                                ArgumentIntent::param,   ArgumentIntent::metadata};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(descriptor.outputIntent(static_cast<int64_t>(i)), expected[i]) << i;
}

TEST(KernelDescriptorTest, PositionsOutOfRangeAreKernelErrors) {
  const KernelProgram &p = kernelProgram();
  const Kernel::Descriptor add = p.descriptor(p.add);
  const Kernel::Descriptor encoding = p.descriptor(p.encodingAdd);
  struct Row {
    std::function<void()> body;
    std::string text;
  };
  const std::string prefix = "Kernel tarsel.add invoked with invalid parameters. ";
  const std::vector<Row> rows = {
      {[&] { (void)add.input(2); }, prefix + "Input position 2 is out of range: the kernel has 2 inputs."},
      {[&] { (void)add.input(-1); }, prefix + "Input position -1 is out of range: the kernel has 2 inputs."},
      {[&] { (void)encoding.input(2); }, prefix + "Input position 2 is out of range: the kernel has 2 inputs."},
      {[&] { (void)add.output(1); }, prefix + "Output position 1 is out of range: the kernel has 1 outputs."},
      {[&] { (void)add.outputIntent(1); },
       prefix + "Output position 1 is out of range: the symbol records intents for 1 outputs."},
      {[&] { (void)add.outputIntent(-1); },
       prefix + "Output position -1 is out of range: the symbol records intents for 1 outputs."},
  };
  for (const Row &row : rows)
    EXPECT_EQ(kernelErrorText(row.body), row.text);
}

TEST(KernelDescriptorTest, DeclaredOutputTypesOfAnyKindAreDecoded) {
  const KernelProgram &p = kernelProgram();
  EXPECT_EQ(p.descriptor(p.add).declaredOutputType(0),
            OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {2, 3}, {}, {1, 1}, {0, 1})));
  // An image has no descriptor view, but has a declared type.
  EXPECT_EQ(p.descriptor(p.imageInput).declaredOutputType(0),
            OperandType::image(ImageDescriptor(4, 4, 0x42475241)));
  EXPECT_EQ(p.descriptor(p.encodingAdd).declaredOutputType(0),
            OperandType::ndArray(NDArrayDescriptor(ScalarType::int32, {4}, {}, {1}, {0})));
  const std::string prefix = "Kernel tarsel.add invoked with invalid parameters. ";
  EXPECT_EQ(kernelErrorText([&] { (void)p.descriptor(p.add).declaredOutputType(1); }),
            prefix + "Output position 1 is out of range: the kernel has 1 outputs.");
  EXPECT_EQ(kernelErrorText([&] { (void)p.descriptor(p.typeInference).declaredOutputType(0); }),
            prefix + "Output position 0 is out of range: the kernel has 0 outputs.");
}

TEST(KernelDescriptorTest, OnlyArrayTypesHaveADescriptorView) {
  const KernelProgram &p = kernelProgram();
  const std::string text = kernelErrorText([&] { (void)p.descriptor(p.imageInput).input(0); });
  EXPECT_EQ(text.rfind("Kernel tarsel.resize invoked with invalid parameters. Input 0 has the type identifier 0x", 0),
            0u)
      << text;
  EXPECT_NE(text.find("(Image), which is not an array type"), std::string::npos) << text;
  EXPECT_NE(kernelErrorText([&] { (void)p.descriptor(p.imageInput).output(0); }).find("Output 0 has the type"),
            std::string::npos);
}

TEST(KernelDescriptorTest, MalformedSymbolsAreRefused) {
  const KernelProgram &p = kernelProgram();
  EXPECT_NE(malformedText([&] { (void)p.descriptor(p.badIntent).outputIntent(0); }).find("is 6, which names no intent"),
            std::string::npos);
  EXPECT_FALSE(malformedText([&] { (void)p.descriptor(p.badType).inputCount(); }).empty());
  EXPECT_NE(malformedText([&] { (void)p.descriptor(p.notADictionary).attributes(); }).find("are not a dictionary"),
            std::string::npos);
  EXPECT_FALSE(malformedText([&] { (void)p.descriptor(p.badName).name(); }).empty());
  EXPECT_FALSE(malformedText([&] { (void)p.descriptor(p.badName).kind(); }).empty());
  EXPECT_FALSE(malformedText([&] { (void)p.descriptor(5000); }).empty());
}

TEST(KernelDescriptorTest, ASymbolIsRePointedInPlace) {
  const KernelProgram &p = kernelProgram();
  KernelSymbol symbol(p.program, p.add);
  const long uses = p.program.use_count();
  symbol.assign(p.program, p.allIntents);
  EXPECT_EQ(symbol.symbolIndex(), p.allIntents);
  EXPECT_EQ(symbol.storedName(), "_MVtarsel.many");
  EXPECT_EQ(&symbol.record(), &p.program->symbol(p.allIntents));
  EXPECT_EQ(p.program.use_count(), uses) << "the program's reference is kept, not taken again";

  // A refused index leaves the symbol as it was.
  EXPECT_FALSE(malformedText([&] { symbol.assign(p.program, 5000); }).empty());
  EXPECT_THROW(symbol.assign(nullptr, 0), std::invalid_argument);
  EXPECT_EQ(symbol.symbolIndex(), p.allIntents);
  EXPECT_EQ(symbol.storedName(), "_MVtarsel.many");

  // Another program is taken, and the first one released.
  const KernelProgram other;
  symbol.assign(other.program, other.imageInput);
  EXPECT_EQ(symbol.program(), other.program);
  EXPECT_EQ(symbol.storedName(), "_MVtarsel.resize");
  EXPECT_EQ(p.program.use_count(), uses - 1);
  const KernelSymbol copy(p.program, p.add);
  symbol.assign(copy);
  EXPECT_EQ(symbol, copy);
  EXPECT_EQ(&symbol.record(), &copy.record());
}

TEST(KernelDescriptorTest, CopiesKeepTheProgramAlive) {
  bool released = false;
  std::optional<Kernel::Descriptor> descriptor;
  {
    ProgramFileBuilder b;
    const uint32_t symbol = b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtarsel.neg"});
    auto program = std::make_shared<const Zulk::Program>(
        programFromBuiltFile(b.build(), [&released] { released = true; }));
    descriptor.emplace(std::move(program), symbol, 1);
  }
  const Kernel::Descriptor copy = *descriptor;
  descriptor.reset();
  EXPECT_FALSE(released);
  EXPECT_EQ(copy.name(), "tarsel.neg");
}

} // namespace
