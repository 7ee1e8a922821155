//===- ExecOpSupport.cpp - names, lookups and tests of exec IR ------------===//

#include "compiler/dialects/exec/ExecOpSupport.h"

#include "compiler/dialects/exec/ExecDialect.h"
#include "compiler/dialects/serializable/SerializableInterfaces.h"

#include "mlir/IR/Diagnostics.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler;
using namespace mlir::QUIB::Compiler::Exec;

StringAttr Exec::kernelNameForType(Location location, Type type, StringRef suffix) {
  auto serializable = dyn_cast<ZULK::ZULKSerializableType>(type);
  if (!serializable) {
    emitError(location) << "Type does not provide kernel id: " << type;
    return {};
  }
  return StringAttr::get(type.getContext(),
                         serializable.getKernelId() + "." + suffix);
}

/// `name` behind `prefix`.
static StringAttr prefixed(char prefix, StringAttr name) {
  return StringAttr::get(name.getContext(), Twine(prefix) + name.getValue());
}

StringAttr Exec::getTypeInferenceFunctionName(StringAttr name) {
  return prefixed(kTypeInferencePrefix, name);
}

StringAttr Exec::getInitFunctionName(StringAttr name) {
  return prefixed(kInitPrefix, name);
}

StringAttr Exec::getReshapeFunctionName(StringAttr name) {
  return prefixed(kReshapePrefix, name);
}

StringAttr Exec::getPrepareFunctionName(StringAttr name) {
  return prefixed(kPreparePrefix, name);
}

FunctionOp Exec::lookupInitFunction(SymbolTable &symbolTable, FunctionOp function) {
  return symbolTable.lookup<FunctionOp>(getInitFunctionName(function.getSymNameAttr()));
}

FunctionOp Exec::lookupReshapeFunction(SymbolTable &symbolTable, FunctionOp function) {
  return symbolTable.lookup<FunctionOp>(
      getReshapeFunctionName(function.getSymNameAttr()));
}

FunctionOp Exec::lookupPrepareFunction(SymbolTable &symbolTable, FunctionOp function) {
  return symbolTable.lookup<FunctionOp>(
      getPrepareFunctionName(function.getSymNameAttr()));
}

bool Exec::isInitFunctionName(StringRef name) {
  return !name.empty() && name.front() == kInitPrefix;
}

/// `value` when it is a compute stream, else null.
static Value streamOrNull(Value value) {
  return isa<ComputeStreamType>(value.getType()) ? value : Value();
}

Value Exec::getComputeStreamArgument(FunctionOp function) {
  FunctionType type = function.getFunctionType();
  int64_t ordinaryInputs = static_cast<int64_t>(type.getNumInputs()) -
                           static_cast<int64_t>(type.getNumResults());
  Region &body = function.getBody();
  int64_t arguments = body.empty() ? 0 : body.getNumArguments();
  if (std::min(ordinaryInputs, arguments) < 2)
    return {};
  return streamOrNull(body.getArgument(1));
}

Value Exec::getComputeStreamOfGroup(IsolatedGroupOp group) {
  Region &region = group.getRegion();
  if (region.empty() || region.getNumArguments() == 0)
    return {};
  return streamOrNull(region.getArgument(0));
}

Value Exec::findComputeStream(Operation *op) {
  if (auto group = op->getParentOfType<IsolatedGroupOp>())
    return getComputeStreamOfGroup(group);
  if (auto function = op->getParentOfType<FunctionOp>())
    return getComputeStreamArgument(function);
  return {};
}

void Exec::getSingleRegionSuccessors(Operation *op, RegionBranchPoint point,
                                     SmallVectorImpl<RegionSuccessor> &regions) {
  if (point.isParent()) {
    Region &region = op->getRegion(0);
    regions.emplace_back(&region, region.empty() ? Block::BlockArgListType()
                                                 : region.getArguments());
    return;
  }
  regions.emplace_back(op, op->getResults());
}

bool Exec::areViewTypesCompatible(Type lhs, Type rhs) {
  auto lhsShaped = dyn_cast<ShapedType>(lhs);
  auto rhsShaped = dyn_cast<ShapedType>(rhs);
  if (!lhsShaped || !rhsShaped)
    return false;
  if (lhsShaped.getElementType() != rhsShaped.getElementType())
    return false;
  // An unranked side has no extents to compare.
  if (!lhsShaped.hasRank() || !rhsShaped.hasRank())
    return true;
  for (auto [lhsExtent, rhsExtent] :
       llvm::zip(lhsShaped.getShape(), rhsShaped.getShape()))
    if (!ShapedType::isDynamic(lhsExtent) && !ShapedType::isDynamic(rhsExtent) &&
        lhsExtent != rhsExtent)
      return false;
  return true;
}
