// The target_spec op: the default of its compilation kind through creation,
// text and bytecode, and the conversion of its properties.

#include "ParsedModuleTest.h"

#include "mlir/IR/Verifier.h"

#include <functional>
#include <string>
#include <vector>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

class TargetSpecOpTest : public ParsedModuleTest {
protected:
  TargetSpecOpTest() { parse(""); }

  TargetSpecAttr spec(StringRef triple = "x86_64-unknown-linux-gnu") {
    return TargetSpecAttr::get(&context, triple, "generic",
                               DictionaryAttr::get(&context, {}));
  }

  CompilationAttr kind(Compilation value) {
    return CompilationAttr::get(&context, value);
  }

  std::string printed(Operation *op) {
    std::string out;
    llvm::raw_string_ostream os(out);
    op->print(os);
    return out;
  }

  /// The target_spec of `module` after writing it as bytecode of `version`
  /// and reading it back; null when that fails.
  TargetSpecOp specThroughBytecode(int64_t version) {
    reread = throughBytecode(version);
    if (!reread)
      return nullptr;
    return *reread->getOps<TargetSpecOp>().begin();
  }

  OwningOpRef<ModuleOp> reread;
};

TEST_F(TargetSpecOpTest, AnOpCreatedWithoutACompilationKindHoldsFull) {
  ImplicitLocOpBuilder here(loc, builder);
  struct Case {
    const char *what;
    std::function<TargetSpecOp()> make;
    Compilation expected;
  };
  const Case cases[] = {
      {"null attribute", [&] { return makeTargetSpecOp(builder, loc, spec(), CompilationAttr()); },
       Compilation::full},
      {"plain value", [&] { return makeTargetSpecOp(here, spec(), Compilation::partial); },
       Compilation::partial},
      {"attribute", [&] { return makeTargetSpecOp(builder, loc, spec(), kind(Compilation::finalized)); },
       Compilation::finalized},
      {"generic without properties",
       [&] {
         NamedAttribute entry(StringAttr::get(&context, "spec"), spec());
         return makeTargetSpecOpGeneric(builder, loc, TypeRange{}, ValueRange{},
                                        ArrayRef<NamedAttribute>{entry});
       },
       Compilation::full},
      {"properties without compilation",
       [&] {
         TargetSpecOp::Properties properties;
         properties.spec = spec();
         return makeTargetSpecOpGeneric(builder, loc, TypeRange{}, ValueRange{}, properties);
       },
       Compilation::full},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TargetSpecOp op = c.make();
    ASSERT_TRUE(op);
    ASSERT_TRUE(op.getCompilationAttr());
    EXPECT_EQ(op.getCompilation(), c.expected);
    EXPECT_EQ(op.getSpec(), spec());
    EXPECT_TRUE(succeeded(verify(op)));
  }
  TargetSpecOp first = *module->getOps<TargetSpecOp>().begin();
  EXPECT_EQ(printed(first),
            "tarsel.target_spec{spec = <triple = \"x86_64-unknown-linux-gnu\", soc = "
            "\"generic\", delegateOptions = {}>, compilation = <full>}");
}

TEST_F(TargetSpecOpTest, BytecodeWithoutACompilationKindReadsBackFull) {
  TargetSpecOp op = makeTargetSpecOp(builder, loc, spec(), Compilation::partial);
  // Both bytecode versions keep both properties.
  for (int64_t version : {5, 6}) {
    SCOPED_TRACE(version);
    TargetSpecOp read = specThroughBytecode(version);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.getCompilation(), Compilation::partial);
    EXPECT_EQ(read.getSpec(), spec());
  }
  // A cleared kind is written as absent, and reads back as the default.
  op.setCompilationAttr(CompilationAttr());
  TargetSpecOp read = specThroughBytecode(6);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read.getCompilationAttr());
  EXPECT_EQ(read.getCompilation(), Compilation::full);
}

TEST_F(TargetSpecOpTest, PropertyConversion) {
  TargetSpecOp op = makeTargetSpecOp(builder, loc, spec("a"), Compilation::partial);
  struct Case {
    const char *what;
    Attribute from;
    std::vector<std::string> messages;
    Compilation compilation;
    StringRef triple;
  };
  Attribute number = builder.getI32IntegerAttr(1);
  const Case cases[] = {
      {"absent entries change nothing", dictionary({}), {}, Compilation::partial, "a"},
      {"both", dictionary({{"compilation", kind(Compilation::finalized)}, {"spec", spec("b")}}),
       {}, Compilation::finalized, "b"},
      {"spec of another kind",
       dictionary({{"spec", number}}),
       {"Invalid attribute `spec` in property conversion: 1 : i32"},
       Compilation::finalized,
       "b"},
      {"compilation of another kind",
       dictionary({{"compilation", spec("c")}}),
       {"Invalid attribute `compilation` in property conversion: "
        "#tarsel.target_spec<triple = \"c\", soc = \"generic\", delegateOptions = {}>"},
       Compilation::finalized,
       "b"},
      {"no dictionary", number, {"expected DictionaryAttr to set properties"},
       Compilation::finalized, "b"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    LogicalResult result =
        TargetSpecOp::setPropertiesFromAttr(op.getProperties(), c.from, errorAtUnknown());
    EXPECT_EQ(succeeded(result), c.messages.empty());
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(op.getCompilation(), c.compilation);
    EXPECT_EQ(op.getSpec().getTriple(), c.triple);
  }
  EXPECT_EQ(op->getPropertiesAsAttribute(),
            dictionary({{"compilation", kind(Compilation::finalized)}, {"spec", spec("b")}}));
}

} // namespace
} // namespace TarselModelDialectTests
