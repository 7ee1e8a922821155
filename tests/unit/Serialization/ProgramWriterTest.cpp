// The program writer: the file's header, tables and data area read back
// through the runtime's program reader, the operations of a chain, the
// serialized types and locations, and the failures that leave no file.

#include "compiler/serialization/ProgramWriter.h"
#include "compiler/serialization/SymbolTableWriter.h"

#include "compiler/dialects/RegisterDialects.h"

#include "TarselRuntime/Program/ZulkProgram.h"
#include "schemas/TypeNameHash.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/OperationSupport.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/Parser/Parser.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace mlir;
using namespace QUIB_FB;
using TarselRuntime::Zulk::Program;

namespace {

class ProgramWriterTest : public ::testing::Test {
protected:
  ProgramWriterTest() : context(registry()) {
    context.loadAllAvailableDialects();
    handler.emplace(&context, [this](Diagnostic &diagnostic) {
      messages.push_back(diagnostic.str());
      return success();
    });
    llvm::SmallString<128> path;
    EXPECT_FALSE(llvm::sys::fs::createUniqueDirectory("program-writer", path));
    directory = std::string(path);
  }
  ~ProgramWriterTest() override { llvm::sys::fs::remove_directories(directory); }

  static DialectRegistry registry() {
    DialectRegistry registry;
    tarsel::registerTarselDialects(registry);
    return registry;
  }

  /// Parses `text`; `verify` false keeps what the verifier would refuse,
  /// as a module built by hand can hold it.
  OwningOpRef<ModuleOp> parse(const std::string &text, bool verify = true) {
    auto module = parseSourceString<ModuleOp>(text, ParserConfig(&context, verify));
    EXPECT_TRUE(module) << text << llvm::join(messages, "\n");
    return module;
  }

  std::string file(const std::string &name) const { return directory + "/" + name; }

  std::vector<uint8_t> bytes(const std::string &path) const {
    auto buffer = llvm::MemoryBuffer::getFile(path);
    if (!buffer)
      return {};
    StringRef data = (*buffer)->getBuffer();
    return std::vector<uint8_t>(data.begin(), data.end());
  }

  static uint64_t u64(const std::vector<uint8_t> &data, size_t offset) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
      value = (value << 8) | data[offset + i];
    return value;
  }

  /// Writes `text` as a program and loads it back.
  Program writeAndLoad(const std::string &text, const std::string &name = "p.zulk",
                       bool verify = true) {
    OwningOpRef<ModuleOp> module = parse(text, verify);
    EXPECT_TRUE(succeeded(tarsel::writeZULKProgram(*module, file(name))))
        << llvm::join(messages, "\n");
    return Program::load(file(name));
  }

  MLIRContext context;
  std::optional<ScopedDiagnosticHandler> handler;
  std::vector<std::string> messages;
  std::string directory;
};

TEST_F(ProgramWriterTest, AnEmptyModuleGivesAValidFileAndItsDebugInfo) {
  Program program = writeAndLoad("module {}", "empty.zulk");
  std::vector<uint8_t> data = bytes(file("empty.zulk"));
  ASSERT_GE(data.size(), 64u);
  EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 8),
            (std::vector<uint8_t>{'z', 'u', 'l', 'k', 0, 0, 5, 0}));
  EXPECT_EQ(u64(data, 8), 64u);
  EXPECT_EQ(u64(data, 16), data.size());
  const QUIB_FB_Program &root = program.root();
  ASSERT_NE(root.functions(), nullptr);
  EXPECT_EQ(root.functions()->size(), 0u);
  ASSERT_NE(root.definedFunctions(), nullptr);
  EXPECT_EQ(root.definedFunctions()->size(), 0u);
  EXPECT_EQ(root.dataSegments(), nullptr);
  EXPECT_EQ(root.functionGroups(), nullptr);
  ASSERT_NE(root.platform(), nullptr);
  EXPECT_EQ(root.platform()->platformId()->str(), "myPlatformId");
  EXPECT_EQ(root.opId(), -1);
  // Attribute 0 is the empty dictionary, which is also the module's.
  EXPECT_EQ(program.attributeCount(), 1u);
  EXPECT_EQ(root.moduleAttributes(), 0u);
  ASSERT_NE(program.attribute(0).as<QUIB_FB_DictionaryAttr>(), nullptr);
  EXPECT_EQ(program.attribute(0).as<QUIB_FB_DictionaryAttr>()->entries()->size(), 0u);
  EXPECT_TRUE(llvm::sys::fs::exists(file("empty.dbginfo")));
}

TEST_F(ProgramWriterTest, RecordsAreAlignedInTheirSegmentAndSegmentsInTheFile) {
  Program program = writeAndLoad(R"(
    zulk.data_segment {
      zulk.data_record array<i8: 1, 2, 3> alignment = 1
      zulk.data_record array<i8: 4, 5, 6, 7, 8, 9, 10, 11> alignment = 8
      zulk.data_record array<i8: 12, 13> alignment = 4
    }
    zulk.data_segment {
      zulk.data_record dense<[-1, 2]> : tensor<2xi32> alignment = 8
    }
  )");
  const auto *segments = program.root().dataSegments();
  ASSERT_NE(segments, nullptr);
  ASSERT_EQ(segments->size(), 2u);
  EXPECT_EQ(segments->Get(0)->size(), 18u);
  uint64_t dataStart = uint64_t(program.dataSegmentsStartOffset());
  EXPECT_EQ((dataStart + segments->Get(0)->offset()) % 8, 0u);
  EXPECT_EQ((dataStart + segments->Get(1)->offset()) % 8, 0u);
  EXPECT_GE(segments->Get(1)->offset(), segments->Get(0)->offset() + 18);
  std::vector<uint8_t> data = bytes(file("p.zulk"));
  const uint8_t *first = data.data() + dataStart + segments->Get(0)->offset();
  EXPECT_EQ(std::vector<uint8_t>(first, first + 18),
            (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  const uint8_t *second = data.data() + dataStart + segments->Get(1)->offset();
  int32_t values[2];
  std::memcpy(values, second, sizeof(values));
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(values[1], 2);
  EXPECT_EQ(data.size(), dataStart + segments->Get(1)->offset() + 8);
}

/// The operand-type parameters of type `index` of `program`.
std::vector<TarselRuntime::Zulk::AttributeRef> parametersOf(const Program &program,
                                                            uint32_t index) {
  std::vector<TarselRuntime::Zulk::AttributeRef> result;
  const auto *list = program.attribute(program.type(index).attributes()).as<QUIB_FB_CompositeAttr>();
  if (list)
    for (uint32_t element : *list->elements())
      result.push_back(program.attribute(element));
  return result;
}

template <typename T>
std::vector<T> arrayOf(TarselRuntime::Zulk::AttributeRef attr) {
  const auto *array = attr.as<QUIB_FB_ArrayAttr>();
  if (!array)
    return {};
  // The elements of a non-empty array can be read in place.
  if (array->data()->size())
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array->data()->data()) % 8, 0u);
  std::vector<T> values(array->data()->size() / sizeof(T));
  std::memcpy(values.data(), array->data()->data(), values.size() * sizeof(T));
  return values;
}

TEST_F(ProgramWriterTest, TensorTypesAreNDArraysOfScalars) {
  Program program = writeAndLoad(R"(
    zulk.symbol @k <kind = kernel, name = "k", type = (tensor<?x4xf32>) -> (), output_intents = []>
    zulk.symbol @main <kind = function, name = "main", type = (tensor<2xf32>) -> (), output_intents = []>
    zulk.function @main(%a: !zulk.reg) {
      zulk.region "default_entrypoint" {
        zulk.call @k(%a)
      }
    }
  )");
  ASSERT_EQ(program.symbolCount(), 2u);
  const QUIB_FB_Symbol &kernel = program.symbol(1);
  EXPECT_EQ(kernel.name()->str(), "k");
  EXPECT_EQ(kernel.kind(), QUIB_FB_SymbolKind::kernel);
  ASSERT_EQ(kernel.inputTypes()->size(), 1u);
  const QUIB_FB_Type &ndarray = program.type(kernel.inputTypes()->Get(0));
  EXPECT_EQ(ndarray.name()->str(), "NDArray");
  EXPECT_EQ(ndarray.nameHash(), TarselSchemas::typeNameHash("NDArray"));
  auto parameters = parametersOf(program, kernel.inputTypes()->Get(0));
  ASSERT_EQ(parameters.size(), 7u);
  ASSERT_NE(parameters[0].as<QUIB_FB_TypeAttr>(), nullptr);
  uint32_t scalar = parameters[0].as<QUIB_FB_TypeAttr>()->type();
  EXPECT_EQ(program.type(scalar).name()->str(), "Scalar");
  auto code = parametersOf(program, scalar);
  ASSERT_EQ(code.size(), 1u);
  ASSERT_NE(code[0].as<QUIB_FB_IntegerAttr>(), nullptr);
  EXPECT_EQ(code[0].as<QUIB_FB_IntegerAttr>()->value(), 69);
  EXPECT_EQ(arrayOf<int32_t>(parameters[1]), (std::vector<int32_t>{-1, 4}));
  EXPECT_EQ(arrayOf<int32_t>(parameters[2]), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(arrayOf<int32_t>(parameters[3]).empty());
  EXPECT_TRUE(arrayOf<int32_t>(parameters[4]).empty());
  ASSERT_NE(parameters[5].as<QUIB_FB_StringAttr>(), nullptr);
  EXPECT_EQ(parameters[5].as<QUIB_FB_StringAttr>()->value()->str(), "");
  EXPECT_EQ(arrayOf<int64_t>(parameters[6]), (std::vector<int64_t>{-1, 4}));
}

TEST_F(ProgramWriterTest, ScalarCodesFollowTheScalarTypeTable) {
  struct Case {
    const char *type;
    int64_t code;
  };
  const Case cases[] = {{"i1", 16},  {"ui1", 32},  {"si1", 32},  {"i8", 23},   {"si8", 23},
                        {"ui8", 39}, {"index", 42}, {"i128", 0x1B}, {"ui128", 0x2B},
                        {"f16", 68}, {"bf16", 80},  {"f8E4M3FN", 65}, {"complex<f32>", 97},
                        {"complex<bf16>", 65535}, {"i9", 65535}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    Program program = writeAndLoad(std::string(R"(
      zulk.symbol @k <kind = kernel, name = "k", type = ()") + c.type + R"() -> (), output_intents = []>
      zulk.symbol @main <kind = function, name = "main", type = (tensor<2xf32>) -> (), output_intents = []>
      zulk.function @main(%a: !zulk.reg) {
        zulk.region "default_entrypoint" {
          zulk.call @k(%a)
        }
      }
    )");
    auto code = parametersOf(program, program.symbol(1).inputTypes()->Get(0));
    ASSERT_EQ(code.size(), 1u);
    ASSERT_NE(code[0].as<QUIB_FB_IntegerAttr>(), nullptr);
    EXPECT_EQ(code[0].as<QUIB_FB_IntegerAttr>()->value(), c.code);
  }
}

TEST_F(ProgramWriterTest, OperationsCarryTheirPayloadsAndRegisters) {
  Program program = writeAndLoad(R"(
    zulk.data_segment {
      zulk.data_record array<i8: 1, 2, 3> alignment = 1
      zulk.data_record array<i8: 4> alignment = 8
    }
    zulk.symbol @k <kind = kernel, name = "k", type = (tensor<2xf32>) -> tensor<2xf32>, output_intents = [#udml.intent<return>]>
    zulk.symbol @main <kind = function, name = "main", type = (tensor<2xf32>) -> tensor<2xf32>, output_intents = [#udml.intent<out>], attributes = {exec.lumora_model}>
    zulk.function @main(%a: !zulk.reg) outs = (%b: !zulk.reg) {
      %r = zulk.value
      zulk.region "default_entrypoint" {
        zulk.jump -> 2 : ui32
        zulk.branch %r -> 0 : ui32
        zulk.invoke_region<"second">
        zulk.move %a to %r
        zulk.load_imm %r {imm = -1 : i8}
        zulk.load_imm %r {imm = 2.5 : f32}
        zulk.load_ds %r {data_segment = #zulk.data_ref<segment = 0, record = 1, offset = 3>}
        zulk.call dispatch @k(%a) outs = (%b)
        zulk.get_context %a[3] outs = (%r)
        zulk.set_context %a[7] = %r
      }
      zulk.region "second" {
        zulk.async_invoke_region<"default_entrypoint"> (%a)
      }
    }
  )");
  ASSERT_EQ(program.functionCount(), 1u);
  const QUIB_FB_Function &function = program.function(0);
  EXPECT_EQ(function.registerCounts()->size(), 1u);
  EXPECT_EQ(function.registerCounts()->Get(0), 3u);
  EXPECT_EQ(program.symbol(function.symbol()).name()->str(), "main");
  ASSERT_EQ(Program::regionCount(function), 2u);
  const QUIB_FB_Region &chain = Program::region(function, 0);
  ASSERT_EQ(Program::operationCount(chain), 10u);
  struct Row {
    QUIB_FB_Opcode opcode;
    std::vector<uint32_t> inputs, outputs;
  };
  const Row rows[] = {
      {QUIB_FB_Opcode::jump, {}, {}},         {QUIB_FB_Opcode::branch, {2}, {}},
      {QUIB_FB_Opcode::invokeregion, {}, {}}, {QUIB_FB_Opcode::move, {0}, {2}},
      {QUIB_FB_Opcode::loadimm, {}, {2}},     {QUIB_FB_Opcode::loadimm, {}, {2}},
      {QUIB_FB_Opcode::loadds, {}, {2}},      {QUIB_FB_Opcode::call, {0}, {1}},
      {QUIB_FB_Opcode::getcontext, {0}, {2}}, {QUIB_FB_Opcode::setcontext, {2}, {0}},
  };
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const QUIB_FB_Operation *op = chain.operations()->Get(i);
    EXPECT_EQ(op->op_type(), rows[i].opcode);
    EXPECT_EQ(std::vector<uint32_t>(op->inputs()->begin(), op->inputs()->end()), rows[i].inputs);
    EXPECT_EQ(std::vector<uint32_t>(op->outputs()->begin(), op->outputs()->end()),
              rows[i].outputs);
    EXPECT_EQ(op->reservedRegisters()->size(), 0u);
  }
  auto payload = [&](uint32_t i) { return Program::operation(chain, i); };
  EXPECT_EQ(payload(0).as<QUIB_FB_Jump>()->destination(), 2u);
  EXPECT_EQ(payload(2).as<QUIB_FB_InvokeRegion>()->region(), 1u);
  EXPECT_EQ(payload(4).as<QUIB_FB_LoadImm>()->value(), 255u);
  uint32_t half;
  float twoAndAHalf = 2.5f;
  std::memcpy(&half, &twoAndAHalf, 4);
  EXPECT_EQ(payload(5).as<QUIB_FB_LoadImm>()->value(), half);
  EXPECT_EQ(payload(6).as<QUIB_FB_LoadDS>()->segment(), 0);
  EXPECT_EQ(payload(6).as<QUIB_FB_LoadDS>()->offset(), 8u + 3u);
  EXPECT_TRUE(payload(7).as<QUIB_FB_Call>()->isDispatch());
  EXPECT_EQ(program.symbol(payload(7).as<QUIB_FB_Call>()->symbol()).name()->str(), "k");
  EXPECT_EQ(payload(8).as<QUIB_FB_GetContext>()->slot(), 3u);
  EXPECT_EQ(payload(9).as<QUIB_FB_SetContext>()->slot(), 7u);
  const QUIB_FB_Region &second = Program::region(function, 1);
  EXPECT_EQ(Program::operation(second, 0).as<QUIB_FB_AsyncInvokeRegion>()->region(), 0u);
  // The kernel's intents, and the group of the model function.
  EXPECT_EQ(program.symbol(payload(7).as<QUIB_FB_Call>()->symbol()).outputIntents()->Get(0),
            QUIB_FB_OutputIntent::return_);
  ASSERT_NE(program.root().functionGroups(), nullptr);
  ASSERT_EQ(program.root().functionGroups()->size(), 1u);
  EXPECT_EQ(program.root().functionGroups()->Get(0)->name()->str(), "main");
}

TEST_F(ProgramWriterTest, FunctionsWithoutOpsAreLeftOutAndGroupsShareAName) {
  Program program = writeAndLoad(R"(
    zulk.symbol @"#b" <kind = function, name = "#b", type = () -> (), output_intents = []>
    zulk.symbol @"~b" <kind = function, name = "~b", type = () -> (), output_intents = []>
    zulk.symbol @"#a" <kind = function, name = "#a", type = () -> (), output_intents = []>
    zulk.symbol @"#empty" <kind = function, name = "#empty", type = () -> (), output_intents = []>
    zulk.function @"#b"() { zulk.region "default_entrypoint" {} }
    zulk.function @"#empty"() {}
    zulk.function @"~b"() { zulk.region "default_entrypoint" {} }
    zulk.function @"#a"() { zulk.region "default_entrypoint" {} }
  )",
                                 "p.zulk", /*verify=*/false);
  EXPECT_EQ(program.functionCount(), 3u);
  EXPECT_EQ(program.symbolCount(), 4u);
  const auto *groups = program.root().functionGroups();
  ASSERT_NE(groups, nullptr);
  ASSERT_EQ(groups->size(), 2u);
  EXPECT_EQ(groups->Get(0)->name()->str(), "a");
  EXPECT_EQ(std::vector<uint32_t>(groups->Get(0)->functions()->begin(),
                                  groups->Get(0)->functions()->end()),
            (std::vector<uint32_t>{2}));
  EXPECT_EQ(groups->Get(1)->name()->str(), "b");
  EXPECT_EQ(std::vector<uint32_t>(groups->Get(1)->functions()->begin(),
                                  groups->Get(1)->functions()->end()),
            (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(std::vector<uint32_t>(program.root().definedFunctions()->begin(),
                                  program.root().definedFunctions()->end()),
            (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(ProgramWriterTest, LocationsAreSharedAndUnlocatedOpsReadAsUnknown) {
  Program program = writeAndLoad(R"(
    #here = loc("model.py":3:4)
    zulk.symbol @main <kind = function, name = "main", type = (tensor<2xf32>) -> (), output_intents = []>
    zulk.function @main(%a: !zulk.reg) {
      zulk.region "default_entrypoint" {
        zulk.move %a to %a loc(#here)
        zulk.move %a to %a loc(#here)
        zulk.move %a to %a loc("zulk"("op_id":7:0))
        zulk.move %a to %a loc(unknown)
      } loc("zulk"("op_id":5:0))
    }
  )");
  const QUIB_FB_Region &chain = Program::region(program.function(0), 0);
  EXPECT_EQ(chain.opId(), 5);
  const auto *ops = chain.operations();
  EXPECT_EQ(ops->Get(0)->location(), ops->Get(1)->location());
  EXPECT_NE(ops->Get(0)->location(), 0u);
  EXPECT_EQ(ops->Get(0)->opId(), -1);
  EXPECT_EQ(ops->Get(2)->opId(), 7);
  EXPECT_EQ(ops->Get(3)->location(), 0u);
  const auto *location = program.attribute(ops->Get(0)->location()).as<QUIB_FB_DictionaryAttr>();
  ASSERT_NE(location, nullptr);
  std::vector<std::string> keys;
  for (const auto *entry : *location->entries())
    keys.push_back(entry->name()->str());
  EXPECT_EQ(keys, (std::vector<std::string>{"column", "filename", "line", "location_type"}));
  EXPECT_EQ(program.attribute(0).as<QUIB_FB_DictionaryAttr>()->entries()->size(), 0u);
}

TEST_F(ProgramWriterTest, FailuresReportAndLeaveNoFile) {
  struct Case {
    const char *name;
    std::string body;
    std::string symbolAttributes;
    std::vector<std::string> messages;
  };
  const std::string cascade[] = {"Unable to process region op.",
                                 "'zulk.region' op Unable to serialize chain op to ZULK.",
                                 "Unable to serialize ZULKFunctionBuilder from MLIR function op.",
                                 "Unable to serialize module into ZULK program fb."};
  auto with = [&](std::string first) {
    std::vector<std::string> all{std::move(first)};
    all.insert(all.end(), std::begin(cascade), std::end(cascade));
    return all;
  };
  const Case cases[] = {
      {"label", R"(zulk.label "L" :)", "", with("'zulk.label' op Detected an unexpected op within a region.")},
      {"callee", "zulk.call @missing(%a)", "", with("callee 'missing of unknown kind")},
      {"region", R"(zulk.invoke_region<"missing">)", "",
       with("'zulk.invoke_region' op invokes region 'missing', which the function does not have")},
      {"data", "zulk.load_ds %a {data_segment = #zulk.data_ref<segment = 0, record = 0, offset = 0>}", "",
       with("'zulk.load_ds' op refers to data that the module does not have: "
            "#zulk.data_ref<segment = 0, record = 0, offset = 0>")},
      {"dest", R"(zulk.jump -> "L")", "",
       with(R"('zulk.jump' op has the unresolved destination "L")")},
      {"register", "zulk.move %a to %v\n %v = zulk.value", "",
       with("'zulk.move' op reads or writes a value that is not a register of the function")},
      {"symbol", "zulk.move %a to %a", "none",
       {"'zulk.function' op has no 'zulk.symbol' named @main",
        "Unable to serialize ZULKFunctionBuilder from MLIR function op.",
        "Unable to serialize module into ZULK program fb."}},
      {"dense", "zulk.move %a to %a", "attributes = {w = dense<1> : tensor<2xi32>}",
       {"Unknown attribute type can't be serialized: builtin.dense_int_or_fp_elements",
        "Unable to serialize ZULKFunctionBuilder from MLIR function op.",
        "Unable to serialize module into ZULK program fb."}},
      {"wide", "zulk.move %a to %a", "attributes = {w = -1 : i128}",
       {"Integer attribute needs more than 64 bits: -1 : i128",
        "Unable to serialize ZULKFunctionBuilder from MLIR function op.",
        "Unable to serialize module into ZULK program fb."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    // The symbol attributes "none" leave the function without its symbol.
    std::string symbol =
        c.symbolAttributes == "none"
            ? ""
            : R"(zulk.symbol @main <kind = function, name = "main", type = (tensor<2xf32>) -> (), output_intents = [])" +
                  std::string(c.symbolAttributes.empty() ? "" : ", ") + c.symbolAttributes + ">";
    std::string text = symbol + R"(
      zulk.function @main(%a: !zulk.reg) {
        zulk.region "default_entrypoint" {
          )" + c.body + R"(
        }
      }
    )";
    OwningOpRef<ModuleOp> module = parse(text, /*verify=*/false);
    ASSERT_TRUE(module);
    std::string path = file(std::string(c.name) + ".zulk");
    EXPECT_TRUE(failed(tarsel::writeZULKProgram(*module, path)));
    EXPECT_EQ(messages, c.messages);
    EXPECT_FALSE(llvm::sys::fs::exists(path));
    EXPECT_FALSE(llvm::sys::fs::exists(file(std::string(c.name) + ".dbginfo")));
  }
  std::error_code ec;
  llvm::sys::fs::directory_iterator entry(directory, ec);
  EXPECT_EQ(entry, llvm::sys::fs::directory_iterator()) << "a temporary file was left behind";
}

TEST_F(ProgramWriterTest, ARecordWithoutAPositiveAlignmentIsRefused) {
  OwningOpRef<ModuleOp> module = parse(R"(
    zulk.data_segment {
      zulk.data_record array<i8: 1, 2> alignment = 1
      zulk.data_record array<i8: 3> alignment = -8
    }
  )");
  ASSERT_TRUE(module);
  EXPECT_TRUE(failed(tarsel::writeZULKProgram(*module, file("bad.zulk"))));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "'zulk.data_record' op has the alignment -8; a data record needs a "
                          "positive one",
                          "Unable to serialize module into ZULK program fb."}));
  EXPECT_FALSE(llvm::sys::fs::exists(file("bad.zulk")));
}

TEST_F(ProgramWriterTest, WritingTwiceGivesTheSameFilesAndLeavesTheModuleAsItWas) {
  OwningOpRef<ModuleOp> module = parse(R"(
    zulk.data_segment {
      zulk.data_record dense<[1.5, 2.5]> : tensor<2xf32> alignment = 16
    }
    zulk.symbol @main <kind = function, name = "main", type = (tensor<2xf32>) -> (), output_intents = []>
    zulk.function @main(%a: !zulk.reg) {
      zulk.region "default_entrypoint" {
        zulk.move %a to %a loc("zulk"("op_id":4:0))
      }
    }
  )");
  ASSERT_TRUE(module);
  std::string before;
  llvm::raw_string_ostream(before) << OpWithFlags(*module, OpPrintingFlags().enableDebugInfo());
  ASSERT_TRUE(succeeded(tarsel::writeZULKProgram(*module, file("one.zulk"))));
  ASSERT_TRUE(succeeded(tarsel::writeZULKProgram(*module, file("two.zulk"))));
  std::string after;
  llvm::raw_string_ostream(after) << OpWithFlags(*module, OpPrintingFlags().enableDebugInfo());
  EXPECT_EQ(before, after);
  EXPECT_EQ(bytes(file("one.zulk")), bytes(file("two.zulk")));
  EXPECT_EQ(bytes(file("one.dbginfo")), bytes(file("two.dbginfo")));
}

TEST(ProgramIntegerTest, IntegersAreExtendedByTheirSignedness) {
  MLIRContext context;
  struct Case {
    Type type;
    llvm::APInt value;
    std::optional<uint64_t> stored;
  };
  auto i8 = IntegerType::get(&context, 8);
  auto si8 = IntegerType::get(&context, 8, IntegerType::Signed);
  auto ui8 = IntegerType::get(&context, 8, IntegerType::Unsigned);
  auto i128 = IntegerType::get(&context, 128);
  auto si128 = IntegerType::get(&context, 128, IntegerType::Signed);
  auto ui128 = IntegerType::get(&context, 128, IntegerType::Unsigned);
  const Case cases[] = {
      {i8, llvm::APInt(8, 0xFF), 0xFFu},
      {si8, llvm::APInt(8, 0xFF), ~uint64_t(0)},
      {ui8, llvm::APInt(8, 0xFF), 0xFFu},
      {IndexType::get(&context), llvm::APInt(64, ~uint64_t(0)), ~uint64_t(0)},
      {i128, llvm::APInt(128, ~uint64_t(0)), ~uint64_t(0)},
      {i128, llvm::APInt::getAllOnes(128), std::nullopt},
      {si128, llvm::APInt::getAllOnes(128), ~uint64_t(0)},
      {si128, llvm::APInt::getSignedMinValue(128), std::nullopt},
      {ui128, llvm::APInt::getOneBitSet(128, 64), std::nullopt},
  };
  for (const Case &c : cases)
    EXPECT_EQ(tarsel::encodeProgramInteger(c.value, c.type), c.stored)
        << llvm::toString(c.value, 16, false);
}

TEST_F(ProgramWriterTest, TheDebugInfoFileReplacesTheProgramExtension) {
  const std::pair<const char *, const char *> cases[] = {
      {"dir/model.zulk", "dir/model.dbginfo"},
      {"dir/model", "dir/model.dbginfo"},
      {"dir.v1/model", "dir.v1/model.dbginfo"},
      {"dir/model.a.zulk", "dir/model.a.dbginfo"},
  };
  for (auto [program, debugInfo] : cases)
    EXPECT_EQ(tarsel::getDebugInfoPath(program).str().str(), debugInfo) << program;
}

} // namespace
