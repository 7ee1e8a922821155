#include "TarselRuntime/Program/ProgramValidation.h"

#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace TarselTestSupport;
using TarselRuntime::validateFunction;
using TarselRuntimeTests::malformedText;
using TarselRuntimeTests::programFromBuiltFile;

/// A program with a function symbol "main" (symbol 0), a kernel symbol
/// (symbol 1), one data segment of 8 bytes and function 0 "main" with the
/// given regions and 4 registers unless told otherwise.
TarselRuntime::Zulk::Program programWith(std::vector<RegionSpec> regions,
                                         std::optional<std::vector<uint32_t>> registerCounts =
                                             std::vector<uint32_t>{4}) {
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  const uint32_t main = b.addSymbol({.name = "main", .inputTypes = {f32}, .resultTypes = {f32},
                                     .outputIntents = {OutputIntent::return_}});
  b.addSymbol({.kind = SymbolKind::kernel, .name = "_MVtest.add", .inputTypes = {f32, f32},
               .resultTypes = {f32}, .outputIntents = {OutputIntent::return_}});
  const std::vector<uint8_t> segment = {1, 2, 3, 4, 5, 6, 7, 8};
  b.addDataSegment(segment);
  b.addFunction({.symbol = main, .registerCounts = std::move(registerCounts), .regions = std::move(regions)});
  return programFromBuiltFile(b.build());
}

OperationSpec withoutInputs(OperationSpec op) {
  op.inputs.clear();
  return op;
}
OperationSpec withoutOutputs(OperationSpec op) {
  op.outputs.clear();
  return op;
}
OperationSpec withoutPayload(OperationSpec op) {
  op.omitPayload = true;
  return op;
}

struct MalformedCase {
  const char *label;
  std::vector<RegionSpec> regions;
  std::string expected;
  std::optional<std::vector<uint32_t>> registerCounts = std::vector<uint32_t>{4};
};

TEST(ProgramValidationTest, RefusesMalformedFunctionsNamingTheOperation) {
  const std::string at0 = "Function 0 (main), region 0, operation 0";
  const std::vector<MalformedCase> cases = {
      {"input register", {{{OperationSpec::move(4, 1)}}},
       at0 + " (move): input register 4 at position 0 is out of range (the function has 4 registers)."},
      {"output register of a call", {{{OperationSpec::call(1, {0, 1}, {7})}}},
       at0 + " (call): output register 7 at position 0 is out of range (the function has 4 registers)."},
      {"no registers at all", {{{OperationSpec::loadImm(5, 0)}}},
       at0 + " (loadimm): output register 0 at position 0 is out of range (the function has 0 registers).",
       std::vector<uint32_t>{}},
      {"jump past the end", {{{OperationSpec::jump(3), OperationSpec::loadImm(1, 0)}}},
       at0 + " (jump): target 3 is beyond the end of the region (2 operations)."},
      {"branch past the end", {{{OperationSpec::loadImm(1, 0), OperationSpec::branch(9, 0)}}},
       "Function 0 (main), region 0, operation 1 (branch): target 9 is beyond the end of the region (2 "
       "operations)."},
      {"branch without condition", {{{withoutInputs(OperationSpec::branch(0, 0))}}},
       at0 + " (branch): the operation needs an input register but has none."},
      {"invoked region", {{{OperationSpec::invokeRegion(5)}}},
       at0 + " (invokeregion): region 5 is out of range (the function has 1 regions)."},
      {"async invoked region", {{{OperationSpec::loadImm(1, 0)}}, {{OperationSpec::asyncInvokeRegion(2)}}},
       "Function 0 (main), region 1, operation 0 (asyncinvokeregion): region 2 is out of range (the function "
       "has 2 regions)."},
      {"called symbol", {{{OperationSpec::call(9, {0}, {1})}}},
       at0 + " (call): symbol 9 is out of range (the program has 2 symbols)."},
      {"data segment", {{{OperationSpec::loadDS(1, 0, 0)}}},
       at0 + " (loadds): data segment 1 is out of range (the program has 1 data segments)."},
      {"negative data segment", {{{OperationSpec::loadDS(-1, 0, 0)}}},
       at0 + " (loadds): data segment -1 is out of range (the program has 1 data segments)."},
      {"data segment offset", {{{OperationSpec::loadDS(0, 9, 0)}}},
       at0 + " (loadds): offset 9 is beyond the end of data segment 0 (8 bytes)."},
      {"loadds without destination", {{{withoutOutputs(OperationSpec::loadDS(0, 0, 0))}}},
       at0 + " (loadds): the operation needs an output register but has none."},
      {"move without source", {{{withoutInputs(OperationSpec::move(0, 1))}}},
       at0 + " (move): the operation needs an input register but has none."},
      {"setcontext without context", {{{withoutOutputs(OperationSpec::setContext(0, 1, 2))}}},
       at0 + " (setcontext): the operation needs an output register but has none."},
      {"opcode 0", {{{OperationSpec::rawOpcode(0)}}},
       at0 + ": Corrupted program file: operation 0 has the unknown opcode 0."},
      {"opcode past the last", {{{OperationSpec::rawOpcode(11)}}},
       at0 + ": Corrupted program file: operation 0 has the unknown opcode 11."},
      {"missing payload", {{{withoutPayload(OperationSpec::call(1, {0}, {1}))}}},
       at0 + ": Corrupted program file: operation 0 (opcode 7) has no payload table."},
  };
  for (const MalformedCase &c : cases) {
    SCOPED_TRACE(c.label);
    const auto program = programWith(c.regions, c.registerCounts);
    EXPECT_EQ(malformedText([&] { validateFunction(program, 0); }), c.expected);
  }
}

TEST(ProgramValidationTest, RefusesAFunctionIndexOutsideTheProgram) {
  const auto program = programWith({{{OperationSpec::loadImm(1, 0)}}});
  EXPECT_FALSE(malformedText([&] { validateFunction(program, 1); }).empty());
}

TEST(ProgramValidationTest, AcceptsEveryOpcodeAtTheEdgesOfItsRanges) {
  // Targets equal to the operation count end the region; an offset equal to
  // the segment size loads an empty range; register 3 is the last register.
  const auto program = programWith({
      {{OperationSpec::loadImm(1, 0), OperationSpec::loadDS(0, 8, 1), OperationSpec::loadDS(0, 0, 3),
        OperationSpec::move(3, 2), OperationSpec::call(1, {0, 1}, {2}), OperationSpec::invokeRegion(1),
        OperationSpec::branch(8, 0), OperationSpec::jump(8)}},
      {{OperationSpec::getContext(0, 0, 1), OperationSpec::setContext(1, 1, 0), OperationSpec::jump(0)}},
  });
  EXPECT_NO_THROW(validateFunction(program, 0));
}

TEST(ProgramValidationTest, AcceptsADeclarationWithoutRegions) {
  const auto program = programWith({}, std::vector<uint32_t>{});
  EXPECT_NO_THROW(validateFunction(program, 0));
  EXPECT_EQ(TarselRuntime::functionRegisterCount(program.function(0)), 0u);
}

} // namespace

namespace {

TEST(ProgramValidationTest, RefusesALoadFromASegmentOutsideTheDataArea) {
  ProgramFileBuilder b;
  const uint32_t main = b.addSymbol({.name = "main"});
  b.addDataSegmentEntry(0, 100); // no bytes behind it
  b.addFunction({.symbol = main, .regions = {{{OperationSpec::loadDS(0, 0, 0)}}}});
  const auto program = programFromBuiltFile(b.build());
  const std::string text = malformedText([&] { validateFunction(program, 0); });
  EXPECT_EQ(text.rfind("Function 0 (main), region 0, operation 0 (loadds): Corrupted program file: data segment 0 "
                       "(offset 0, size 100) runs past the end of the file",
                       0),
            0u)
      << text;
}

} // namespace

namespace {

TEST(ProgramValidationTest, RegisterCountsAreBoundedWhenTheProgramIsLoaded) {
  // Function 0 is always fine; function 1 declares the case's counts. Only
  // the first element of the vector is the register count.
  struct Case {
    std::string name;
    std::vector<uint32_t> registerCounts;
    std::string expected; // empty: loads
  };
  const auto limit = TarselRuntime::maximumRegisterCount;
  const std::string tail = " registers; at most 16777216 are supported.";
  const Case cases[] = {
      {"big", {limit}, ""},
      {"big", {5, 0xFFFFFFFFu}, ""},
      {"big", {limit + 1}, "Corrupted program file: function big declares 16777217" + tail},
      {"big", {1u << 31}, "Corrupted program file: function big declares 2147483648" + tail},
      {"big", {0xFFFFFFFFu, 1}, "Corrupted program file: function big declares 4294967295" + tail},
      {"\xff\xfe", {1u << 31}, "Corrupted program file: function 1 declares 2147483648" + tail},
  };
  EXPECT_EQ(limit, 1u << 24);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.registerCounts[0]));
    ProgramFileBuilder b;
    const uint32_t ok = b.addSymbol({.name = "ok"});
    const uint32_t big = b.addSymbol({.name = c.name});
    b.addFunction({.symbol = ok, .regions = {{{OperationSpec::move(0, 1)}}}});
    b.addFunction({.symbol = big, .registerCounts = c.registerCounts,
                   .regions = {{{OperationSpec::move(0, 1)}}}});
    const TarselTestSupport::BuiltFile file = b.build();
    if (c.expected.empty()) {
      const auto program = programFromBuiltFile(file);
      EXPECT_EQ(TarselRuntime::functionRegisterCount(program.function(1)), c.registerCounts[0]);
      EXPECT_NO_THROW(validateFunction(program, 1));
    } else {
      EXPECT_EQ(malformedText([&] { programFromBuiltFile(file); }), c.expected);
    }
  }
}

} // namespace
