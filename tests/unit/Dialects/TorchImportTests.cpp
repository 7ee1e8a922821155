// The Torch import dialect: uniqued tuples, checked stack traces and their
// metadata, and the inliner's handling of `_yield`.

#include "DialectTestSupport.h"

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"
#include "compiler/dialects/torchimport/TorchImportCreation.h"

#include "mlir/IR/Builders.h"
#include "mlir/Transforms/InliningUtils.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::TorchImport;

namespace {

class TorchImportTest : public ::testing::Test {
protected:
  TorchImportTest() {
    DialectRegistry registry;
    registerTorchImportDialect(registry);
    registry.insert<QUIB::DebugInfo::DebugInfoDialect>();
    context.appendDialectRegistry(registry);
    context.loadAllAvailableDialects();
  }
  MLIRContext context;
};

TEST_F(TorchImportTest, TuplesAreUniquedByTheirElements) {
  Builder b(&context);
  auto tuple = TorchImport_TupleType::get(&context, {b.getF32Type(), b.getI64Type()});
  EXPECT_EQ(tuple, TorchImport_TupleType::get(&context, {b.getF32Type(), b.getI64Type()}));
  EXPECT_NE(tuple, TorchImport_TupleType::get(&context, {b.getI64Type(), b.getF32Type()}));
  EXPECT_EQ(tuple.getElementTypes().size(), 2u);
  auto empty = TorchImport_TupleType::get(&context, {});
  EXPECT_TRUE(empty.getElementTypes().empty());
}

TEST_F(TorchImportTest, StackTracesMustHaveFramesAndServeAsMetadata) {
  Builder b(&context);
  TarselDialectTests::DiagnosticCollector diagnostics(context);
  EXPECT_FALSE(TorchImport_StackTraceAttr::getChecked(
      [&] { return emitError(b.getUnknownLoc()); }, &context, ArrayRef<StringAttr>{}));
  ASSERT_EQ(diagnostics.messages.size(), 1u);
  EXPECT_EQ(diagnostics.messages[0], "stack trace must not be empty");

  auto trace = TorchImport_StackTraceAttr::get(&context, {b.getStringAttr("a"), b.getStringAttr("b")});
  auto metadata = dyn_cast<QUIB::DebugInfo::MetadataAttrInterface>(Attribute(trace));
  ASSERT_TRUE(metadata);
  EXPECT_EQ(metadata.getMetadataAttrValue(), b.getStrArrayAttr({"a", "b"}));
}

TEST_F(TorchImportTest, InlinedYieldReplacesValuesAsFarAsBothListsGo) {
  OpBuilder b(&context);
  Location loc = b.getUnknownLoc();
  context.allowUnregisteredDialects();
  Block block;
  b.setInsertionPointToEnd(&block);
  Type f32 = b.getF32Type();
  OperationState producerState(loc, "test.producer");
  producerState.addTypes({f32, f32, f32, f32, f32});
  Operation *producer = b.create(producerState);
  // Three values to replace, each used once; the terminator yields two.
  OperationState userState(loc, "test.user");
  userState.addOperands(producer->getResults().take_front(3));
  Operation *user = b.create(userState);
  TorchImport_YieldOp yield = makeTorchImport_YieldOpGeneric(
      b, loc, TypeRange{}, ValueRange(producer->getResults().drop_front(3)));
  ASSERT_TRUE(yield);
  EXPECT_TRUE(succeeded(verify(yield)));

  auto *inliner = context.getLoadedDialect<TorchImportDialect>()
                      ->getRegisteredInterface<DialectInlinerInterface>();
  ASSERT_TRUE(inliner);
  inliner->handleTerminator(yield, producer->getResults().take_front(3));
  EXPECT_EQ(user->getOperand(0), producer->getResult(3));
  EXPECT_EQ(user->getOperand(1), producer->getResult(4));
  EXPECT_EQ(user->getOperand(2), producer->getResult(2));
  yield->erase();
  user->erase();
  producer->erase();
}

} // namespace
