//===- HandleOps.cpp - semantics of the handle and token ops --------------===//

#include "compiler/dialects/tarsel/HandleOps.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "llvm/Support/raw_ostream.h"

#include <string>

using namespace mlir;
using namespace mlir::tarsel;

Value mlir::tarsel::getHandleOfTokenProducer(Value token) {
  Operation *producer = token.getDefiningOp();
  if (!isa_and_nonnull<ReadHandleOp, WriteHandleOp>(producer))
    return {};
  return producer->getOperand(0);
}

bool mlir::tarsel::tokenMayFollowAccessOf(Value token, Value handle) {
  Value represented = getHandleOfTokenProducer(token);
  return !represented || represented == handle;
}

/// `value` as an operand is written: its name in the enclosing function.
/// Called while that function is being verified, so it must not verify it.
static std::string asOperand(Value value) {
  std::string text;
  llvm::raw_string_ostream os(text);
  value.printAsOperand(os, OpPrintingFlags().assumeVerified());
  return text;
}

LogicalResult JoinTokenOp::verify() {
  // The first token that stands for a handle fixes the state all the others
  // must stand for; tokens of no handle join with anything.
  Value state;
  for (Value token : getOperands()) {
    Value represented = getHandleOfTokenProducer(token);
    if (!represented)
      continue;
    if (!state) {
      state = represented;
      continue;
    }
    if (represented != state) {
      std::string names[] = {asOperand(token), asOperand(state), asOperand(represented)};
      return emitOpError("expected input token '")
             << names[0] << "' to represent state for '" << names[1]
             << "', found that it represents '" << names[2] << "'";
    }
  }
  return success();
}

LogicalResult ReadHandleOp::inferReturnTypes(
    MLIRContext *, std::optional<Location> location, ValueRange operands,
    DictionaryAttr, OpaqueProperties, RegionRange,
    SmallVectorImpl<Type> &inferredReturnTypes) {
  // Without a handle and a token there are no two result types to give: the
  // op would be built with too few results.
  auto handle = operands.size() == 2 ? dyn_cast<HandleType>(operands[0].getType())
                                     : HandleType();
  if (!handle || !isa<TokenType>(operands[1].getType())) {
    if (location)
      mlir::emitError(*location, "expected a handle and a token operand");
    return failure();
  }
  inferredReturnTypes.push_back(handle.getInnerType());
  inferredReturnTypes.push_back(operands[1].getType());
  return success();
}

void ReadHandleOp::getAsmResultNames(OpAsmSetValueNameFn setNameFn) {
  setNameFn(getOutput(), "output");
  setNameFn(getOutToken(), "out_token");
}

/// Checks that `actual`, the type of the value read from or written to
/// `handle`, is the handle's inner type; reports "<what> type expected to be
/// ..." on `op` otherwise.
static LogicalResult verifyHandleContent(Operation *op, Value handle,
                                         Type actual, StringRef what) {
  Type expected = cast<HandleType>(handle.getType()).getInnerType();
  if (actual == expected)
    return success();
  return op->emitOpError(what) << " type expected to be " << expected
                               << ", got " << actual;
}

LogicalResult ReadHandleOp::verify() {
  return verifyHandleContent(*this, getHandle(), getOutput().getType(), "output");
}

LogicalResult WriteHandleOp::verify() {
  return verifyHandleContent(*this, getHandle(), getValue().getType(), "data");
}
