#include "TarselRuntime/Program/InferenceError.h"

#include "TarselRuntime/Program/OperationLocation.h"
#include "TarselRuntime/Support/TarselError.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace TarselRuntime;
using namespace TarselTestSupport;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

TEST(InferenceErrorTest, CarriesTheLocatedOperationOfAProgram) {
  ProgramFileBuilder builder;
  const uint32_t file = builder.addFileLineColLocation("a.py", 3, 7);
  const uint32_t named = builder.addNameLocation("block", builder.addOpIdLocation(12));
  const uint32_t symbol = builder.addSymbol({.name = "main"});
  builder.addFunction({.symbol = symbol, .regions = {{.operations = {OperationSpec::move(0, 1).at(named)}}}});
  builder.addFunction({.symbol = symbol,
                       .regions = {{.operations = {OperationSpec::jump(1)}},
                                   {.operations = {OperationSpec::move(0, 1), OperationSpec::move(1, 2),
                                                   OperationSpec::move(2, 3).at(file)}}}});
  const Zulk::Program program = programFromBuiltFile(builder.build());

  const QUIB_FB::QUIB_FB_Operation &failing = programOperation(program, 1, 1, 2);
  const InferenceError error(
      programLocation(program, failing),
      std::make_exception_ptr(TarselError::invalidValue("x is not a declared input.")));
  EXPECT_EQ(error.location(), Location::file(FileLocation{"a.py", 3, 7, std::nullopt, std::nullopt}));
  EXPECT_EQ(error.errorDescription(), "(loc: file(a.py:3:7), error: x is not a declared input.)");
  EXPECT_STREQ(error.what(), "(loc: file(a.py:3:7), error: x is not a declared input.)");

  const InferenceError other(programLocation(program, programOperation(program, 0, 0, 0)),
                             std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_EQ(other.errorDescription(), "(loc: named('block': op_id(12)), error: boom)");
}

TEST(InferenceErrorTest, DescribesEveryUnderlyingError) {
  const Location unknown;
  EXPECT_EQ(InferenceError(unknown, std::make_exception_ptr(std::runtime_error("kernel failed")))
                .errorDescription(),
            "(loc: unknown, error: kernel failed)");
  EXPECT_EQ(InferenceError(unknown, std::make_exception_ptr(42)).errorDescription(),
            "(loc: unknown, error: Unknown error)");
  EXPECT_EQ(InferenceError(unknown, nullptr).errorDescription(), "(loc: unknown, error: Unknown error)");

  const Location call = Location::call(
      CallSiteLocation{Location::file(FileLocation{"m.py", 1, 2, 3, 4}), Location::opID(OpIDLocation{5})},
      {Metadata{"k", Metadata::Value::unit()}});
  EXPECT_EQ(InferenceError(call, std::make_exception_ptr(std::runtime_error("e"))).errorDescription(),
            "(loc: call(file(m.py:1:2-3:4) \xE2\x86\x92 op_id(5)) [k], error: e)");
}

TEST(InferenceErrorTest, ReplacingTheUnderlyingErrorUpdatesTheText) {
  InferenceError error(Location::opID(OpIDLocation{3}), std::make_exception_ptr(std::runtime_error("first")));
  error.setUnderlyingError(std::make_exception_ptr(std::logic_error("second")));
  EXPECT_EQ(error.errorDescription(), "(loc: op_id(3), error: second)");
  try {
    error.rethrowUnderlyingError();
    ADD_FAILURE() << "nothing was thrown";
  } catch (const std::logic_error &underlying) {
    EXPECT_STREQ(underlying.what(), "second");
  }
  // The error is an ordinary exception value.
  try {
    throw InferenceError(error);
  } catch (const std::exception &caught) {
    EXPECT_STREQ(caught.what(), "(loc: op_id(3), error: second)");
  }
}

} // namespace
