// The debug-info ops built in C++: builders, accessors, effects, property
// conversion, adaptors, the value op's type check and failable creation.

#include "DialectTestSupport.h"

#include "compiler/dialects/debuginfo/DebugInfoCreation.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Interfaces/SideEffectInterfaces.h"

#include <functional>
#include <string>
#include <vector>

using namespace mlir;
namespace DI = mlir::QUIB::DebugInfo;
using TarselDialectTests::DiagnosticCollector;

namespace {

class DebugInfoOpsTest : public TarselDialectTests::DialectTest {
protected:
  DebugInfoOpsTest() : module(ModuleOp::create(loc)) {
    builder.setInsertionPointToEnd(module->getBody());
    tensor2 = RankedTensorType::get({2}, builder.getF32Type());
    input = UnrealizedConversionCastOp::create(builder, loc, TypeRange{tensor2}, ValueRange{})
                .getResult(0);
  }

  DI::LocalVariableAttr variable(Type type) {
    return DI::LocalVariableAttr::get(
        &context, type, "x", FileLineColRange::get(builder.getStringAttr("a.py"), 1, 1),
        SymbolRefAttr::get(&context, "f"), 0, DI::DIFlags::Zero);
  }
  auto emitter() {
    return [this] { return emitError(loc); };
  }

  Location loc = UnknownLoc::get(&context);
  OpBuilder builder{&context};
  OwningOpRef<ModuleOp> module;
  RankedTensorType tensor2;
  Value input;
};

TEST_F(DebugInfoOpsTest, RecordOpBuildersAndAccessors) {
  auto fromNumber = DI::RecordOp::create(builder, loc, input, uint64_t{18446744073709551615u});
  EXPECT_EQ(fromNumber.getId(), 18446744073709551615u);
  EXPECT_TRUE(fromNumber.getIdAttr().getType().isUnsignedInteger(64));
  fromNumber.setId(9);
  EXPECT_EQ(fromNumber.getId(), 9u);
  EXPECT_EQ(fromNumber.getInput(), input);
  EXPECT_EQ(fromNumber->getNumResults(), 0u);

  IntegerAttr id = builder.getIntegerAttr(builder.getIntegerType(64, false), 7);
  auto fromAttr = DI::makeRecordOp(builder, loc, input, id);
  EXPECT_EQ(fromAttr.getIdAttr(), id);
  auto generic = DI::makeRecordOpGeneric(builder, loc, TypeRange{}, ValueRange{input},
                                         {builder.getNamedAttr("id", id)});
  EXPECT_EQ(generic.getId(), 7u);
  EXPECT_TRUE(succeeded(verify(*module)));
}

TEST_F(DebugInfoOpsTest, RecordWritesAndValueDeclaresNoEffects) {
  auto record = DI::RecordOp::create(builder, loc, input, uint64_t{1});
  SmallVector<MemoryEffects::EffectInstance> effects;
  cast<MemoryEffectOpInterface>(record.getOperation()).getEffects(effects);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_TRUE(isa<MemoryEffects::Write>(effects[0].getEffect()));
  EXPECT_EQ(effects[0].getResource(), SideEffects::DefaultResource::get());
  EXPECT_FALSE(effects[0].getValue());
  EXPECT_FALSE(effects[0].getSymbolRef());
  EXPECT_EQ(effects[0].getStage(), 0);

  auto value = DI::ValueOp::create(builder, loc, input, variable(DI::UnresolvedType::get(tensor2)));
  EXPECT_FALSE(isa<MemoryEffectOpInterface>(value.getOperation()));
  // Neither is dead although neither has a result.
  EXPECT_FALSE(isOpTriviallyDead(record));
  EXPECT_FALSE(isOpTriviallyDead(value));
}

struct ValueTypeCase {
  const char *name;
  std::function<Type(Builder &)> variableType;
  std::function<Type(Builder &)> inputType;
  const char *message; // null when the op verifies
};

TEST_F(DebugInfoOpsTest, ValueOpNeedsAnUnresolvedTypeOfTheInput) {
  auto tensorOf = [](int64_t n) {
    return [n](Builder &b) -> Type { return RankedTensorType::get({n}, b.getF32Type()); };
  };
  const ValueTypeCase cases[] = {
      {"same tensor", [&](Builder &b) -> Type { return DI::UnresolvedType::get(tensorOf(2)(b)); },
       tensorOf(2), nullptr},
      {"other shape", [&](Builder &b) -> Type { return DI::UnresolvedType::get(tensorOf(2)(b)); },
       tensorOf(3),
       "debuginfo type: '!debuginfo.unresolved<tensor<2xf32>>' was not equivalent to the input "
       "operand's type: 'tensor<3xf32>'"},
      {"basic type",
       [&](Builder &b) -> Type { return DI::BasicType::get(&context, 0, 0, "f", 32); },
       [](Builder &b) -> Type { return b.getF32Type(); },
       "debuginfo type: '!debuginfo.basic<name = \"f\", sizeInBits = 32>' was not equivalent to "
       "the input operand's type: 'f32'"},
      {"no type", [](Builder &b) -> Type { return b.getNoneType(); },
       [](Builder &b) -> Type { return b.getNoneType(); },
       "debuginfo type: 'none' was not equivalent to the input operand's type: 'none'"},
  };
  for (const ValueTypeCase &c : cases) {
    Type variableType = c.variableType(builder);
    Type inputType = c.inputType(builder);
    Value operand = UnrealizedConversionCastOp::create(builder, loc, TypeRange{inputType},
                                                               ValueRange{})
                        .getResult(0);
    auto op = DI::ValueOp::create(builder, loc, operand, variable(variableType));
    DiagnosticCollector diagnostics(context);
    EXPECT_EQ(succeeded(verify(op)), c.message == nullptr) << c.name;
    if (c.message) {
      EXPECT_EQ(diagnostics.messages, (std::vector<std::string>{c.message})) << c.name;
    }
    op->erase();
  }
}

TEST_F(DebugInfoOpsTest, PropertiesConvertFromDictionariesOnly) {
  struct ConversionCase {
    Attribute from;
    const char *message;
  };
  IntegerAttr id = builder.getIntegerAttr(builder.getIntegerType(64, false), 3);
  const ConversionCase cases[] = {
      {builder.getDictionaryAttr({builder.getNamedAttr("id", id)}), nullptr},
      // An absent entry leaves the property empty for the verifier to report.
      {builder.getDictionaryAttr({}), nullptr},
      {builder.getDictionaryAttr({builder.getNamedAttr("id", builder.getStringAttr("x"))}),
       "Invalid attribute `id` in property conversion: \"x\""},
      {id, "expected DictionaryAttr to set properties"},
  };
  for (const ConversionCase &c : cases) {
    DiagnosticCollector diagnostics(context);
    DI::RecordOp::Properties properties;
    LogicalResult converted =
        DI::RecordOp::setPropertiesFromAttr(properties, c.from, emitter());
    EXPECT_EQ(succeeded(converted), c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(diagnostics.messages, (std::vector<std::string>{c.message}));
    }
  }

  DI::ValueOp::Properties valueProperties;
  DiagnosticCollector diagnostics(context);
  EXPECT_TRUE(failed(DI::ValueOp::setPropertiesFromAttr(
      valueProperties, builder.getDictionaryAttr({builder.getNamedAttr("variable", id)}),
      emitter())));
  EXPECT_EQ(diagnostics.messages,
            (std::vector<std::string>{"Invalid attribute `variable` in property conversion: 3 : ui64"}));
}

TEST_F(DebugInfoOpsTest, InherentAttributeOfTheWrongKindClearsTheProperty) {
  auto record = DI::RecordOp::create(builder, loc, input, uint64_t{1});
  record->setInherentAttr(builder.getStringAttr("id"), builder.getStringAttr("x"));
  EXPECT_FALSE(record.getProperties().id);
  DiagnosticCollector diagnostics(context);
  EXPECT_TRUE(failed(verify(record)));
  EXPECT_EQ(diagnostics.messages,
            (std::vector<std::string>{"'debuginfo.record' op requires attribute 'id'"}));
}

TEST_F(DebugInfoOpsTest, AdaptorsCheckBeforeAnOpExists) {
  DI::RecordOp::Properties properties;
  DiagnosticCollector diagnostics(context);
  EXPECT_TRUE(failed(DI::RecordOpAdaptor(ValueRange{input}, nullptr, properties).verify(loc)));
  properties.id = builder.getI64IntegerAttr(1);
  EXPECT_TRUE(failed(DI::RecordOpAdaptor(ValueRange{input}, nullptr, properties).verify(loc)));
  properties.id = builder.getIntegerAttr(builder.getIntegerType(64, false), 1);
  EXPECT_TRUE(succeeded(DI::RecordOpAdaptor(ValueRange{input}, nullptr, properties).verify(loc)));
  EXPECT_EQ(diagnostics.messages,
            (std::vector<std::string>{
                "'debuginfo.record' op requires attribute 'id'",
                "'debuginfo.record' op attribute 'id' failed to satisfy constraint: 64-bit "
                "unsigned integer attribute"}));
}

TEST_F(DebugInfoOpsTest, FailableCreationReportsAndLeavesNoOp) {
  DiagnosticCollector diagnostics(context);
  auto refused = DI::tryMakeRecordOpWithTypes(
      builder, loc, TypeRange{}, ValueRange{input},
      {builder.getNamedAttr("id", builder.getI64IntegerAttr(1))});
  EXPECT_FALSE(refused);
  EXPECT_EQ(diagnostics.messages,
            (std::vector<std::string>{"'debuginfo.record' op attribute 'id' failed to satisfy "
                                      "constraint: 64-bit unsigned integer attribute"}));
  bool anyRecord = false;
  module->walk([&](DI::RecordOp) { anyRecord = true; });
  EXPECT_FALSE(anyRecord);

  auto made = DI::tryMakeValueOpWithTypes(
      builder, loc, TypeRange{}, ValueRange{input},
      {builder.getNamedAttr("variable", variable(DI::UnresolvedType::get(tensor2)))});
  EXPECT_TRUE(made);
}

} // namespace
