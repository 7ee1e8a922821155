// The shared creation functions (compiler/dialects/OpCreation.h) generated
// for a dialect other than the model dialect from its own op list.

#include "DialectTestSupport.h"

#include "compiler/dialects/OpCreation.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"

namespace mlir::udml {
#define UDML_OP(Class) TARSEL_OP_CREATION_FUNCTIONS(Class)
#include "UdmlCreationOps.def"
} // namespace mlir::udml

using namespace mlir;
using namespace mlir::udml;
using TarselDialectTests::DiagnosticCollector;

namespace {

class OpCreationTest : public TarselDialectTests::DialectTest {
protected:
  OpCreationTest() : module(ModuleOp::create(UnknownLoc::get(&context))) {
    builder.setInsertionPointToEnd(module->getBody());
  }

  OpBuilder builder{&context};
  Location loc = UnknownLoc::get(&context);
  OwningOpRef<ModuleOp> module;
};

TEST_F(OpCreationTest, EndingFormsOfAnotherDialect) {
  Type i32 = builder.getI32Type();
  PlaceholderOp typed =
      makePlaceholderOpWithTypes(builder, loc, TypeRange{i32}, "torch.relu", false, ValueRange{});
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed.getOpname(), "torch.relu");
  EXPECT_EQ(typed->getResultTypes(), TypeRange{i32});

  ImplicitLocOpBuilder here(loc, builder);
  PlaceholderOp generic = makePlaceholderOpGeneric(
      here, TypeRange{}, ValueRange{typed->getResult(0)},
      {builder.getNamedAttr("opname", builder.getStringAttr("torch.sink"))});
  ASSERT_TRUE(generic);
  EXPECT_EQ(generic.getInputs().size(), 1u);
  EXPECT_TRUE(succeeded(verify(*module)));
}

TEST_F(OpCreationTest, FailableFormOfAnotherDialect) {
  DiagnosticCollector diagnostics(context);
  Type i32 = builder.getI32Type();
  PlaceholderOp made = tryMakePlaceholderOpWithTypes(
      builder, loc, TypeRange{i32}, ValueRange{},
      {builder.getNamedAttr("opname", builder.getStringAttr("torch.relu"))});
  ASSERT_TRUE(made);
  EXPECT_EQ(made.getOpname(), "torch.relu");
  EXPECT_TRUE(diagnostics.messages.empty());

  // Without its required attribute the op does not verify: reported, erased
  // again, and no op is handed back.
  PlaceholderOp missing = tryMakePlaceholderOpWithTypes(builder, loc, TypeRange{i32}, ValueRange{});
  EXPECT_FALSE(missing);
  EXPECT_EQ(diagnostics.messages,
            std::vector<std::string>{"'udml.placeholder' op requires attribute 'opname'"});
  EXPECT_EQ(module->getBody()->getOperations().size(), 1u);
}

} // namespace
