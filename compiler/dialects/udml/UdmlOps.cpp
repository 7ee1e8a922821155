//===- UdmlOps.cpp - ops of the import dialect ----------------------------===//

#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/IR/PatternMatch.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Interfaces/FunctionImplementation.h"

using namespace mlir;
using namespace mlir::udml;

#define GET_OP_CLASSES
#include "compiler/dialects/udml/UdmlOps.cpp.inc"

//===----------------------------------------------------------------------===//
// Default dialect of the ops with a body
//===----------------------------------------------------------------------===//

StringRef ClassOp::getDefaultDialect() { return "udml"; }
StringRef NamespaceOp::getDefaultDialect() { return "udml"; }
StringRef FuncOp::getDefaultDialect() { return "udml"; }
StringRef ReturnOp::getDefaultDialect() { return "udml"; }
StringRef ImportOp::getDefaultDialect() { return "udml"; }
StringRef PlaceholderOp::getDefaultDialect() { return "udml"; }
StringRef ToMemRefOp::getDefaultDialect() { return "udml"; }

//===----------------------------------------------------------------------===//
// udml.namespace and udml.class
//===----------------------------------------------------------------------===//

ParseResult ClassOp::parse(OpAsmParser &parser, OperationState &result) {
  return param::parseParametricScopeOp(parser, result, ClassOp::parseParamDecls);
}

void ClassOp::print(OpAsmPrinter &printer) {
  param::printParametricScopeOp(*this, {}, printer);
}

ParseResult NamespaceOp::parse(OpAsmParser &parser, OperationState &result) {
  return param::parseParametricScopeOp(parser, result, NamespaceOp::parseParamDecls);
}

void NamespaceOp::print(OpAsmPrinter &printer) {
  param::printParametricScopeOp(*this, {}, printer);
}

//===----------------------------------------------------------------------===//
// udml.func
//===----------------------------------------------------------------------===//

ParseResult FuncOp::parse(OpAsmParser &parser, OperationState &result) {
  Builder &builder = parser.getBuilder();
  if (succeeded(parser.parseOptionalKeyword("extern_c")))
    result.addAttribute(getExternCAttrName(result.name), builder.getUnitAttr());
  if (succeeded(parser.parseOptionalKeyword("noinline")))
    result.addAttribute(getNoInlineAttrName(result.name), builder.getUnitAttr());
  return param::parseParametricFunctionOp(parser, result, FuncOp::parseParamDecls);
}

void FuncOp::print(OpAsmPrinter &printer) {
  if (getExternC())
    printer << " extern_c ";
  if (getNoInline())
    printer << " noinline";
  param::printParametricFunctionOp(*this, {"extern_c", "no_inline"}, printer);
}

// A public function is an entry point: it stays even when nothing in the
// module calls it. Declarations and extern "C" functions always stay.
bool FuncOp::canDiscardOnUseEmpty() {
  return !isPublic() && !getBody().empty() && !getExternC();
}

LogicalResult FuncOp::verify() {
  if ((*this)->getParentOfType<ClassOp>())
    return emitOpError("cannot be nested inside 'udml.class'");
  return success();
}

//===----------------------------------------------------------------------===//
// udml.member and udml.import
//===----------------------------------------------------------------------===//

LogicalResult MemberOp::verify() {
  if (TypedAttr value = getValueAttr())
    if (value.getType() != getType())
      return emitError("default value type and member type must match");
  return success();
}

LogicalResult ImportOp::verify() {
  if (getImportType() == ImportType::ClangModule && !getModuleName())
    return emitError("imports of Clang modules must include the module name");
  return success();
}

//===----------------------------------------------------------------------===//
// udml.call
//===----------------------------------------------------------------------===//

/// The reference naming `callee`: its own name, then the names of the
/// enclosing symbols, outermost first, up to the first unnamed one.
static SymbolRefAttr symbolPathOf(Operation *callee) {
  SmallVector<StringAttr> names;
  for (Operation *op = callee; op; op = op->getParentOp()) {
    auto symbol = llvm::dyn_cast<SymbolOpInterface>(op);
    if (!symbol)
      continue;
    StringAttr name = op->getAttrOfType<StringAttr>(SymbolTable::getSymbolAttrName());
    if (!name || name.getValue().empty())
      break;
    names.push_back(name);
  }
  std::reverse(names.begin(), names.end());
  SmallVector<FlatSymbolRefAttr> nested;
  for (StringAttr name : llvm::drop_begin(names))
    nested.push_back(FlatSymbolRefAttr::get(name));
  return SymbolRefAttr::get(names.front(), nested);
}

void CallOp::build(OpBuilder &builder, OperationState &state, FuncOp callee,
                   ValueRange operands) {
  build(builder, state, TypeRange(callee.getFunctionType().getResults()),
        TypedAttr(param::ParamConstantAttr::get(symbolPathOf(callee))), operands);
}

void CallOp::build(OpBuilder &builder, OperationState &state,
                   FunctionOpInterface callee, TypeRange results, ValueRange operands) {
  build(builder, state, results,
        TypedAttr(param::ParamConstantAttr::get(symbolPathOf(callee))), operands);
}

SymbolRefAttr CallOp::getCalleeSymbol() { return param::getCalleeSymbol(getCalleeAttr()); }

CallInterfaceCallable CallOp::getCallableForCallee() {
  if (SymbolRefAttr symbol = getCalleeSymbol())
    return symbol;
  return CallInterfaceCallable();
}

void CallOp::setCalleeFromCallable(CallInterfaceCallable callee) {
  setCalleeAttr(param::ParamConstantAttr::get(llvm::cast<SymbolRefAttr>(callee)));
}

Operation::operand_range CallOp::getArgOperands() { return getOperands(); }

MutableOperandRange CallOp::getArgOperandsMutable() { return getOperandsMutable(); }

Operation *CallOp::resolveCallableInTable(SymbolTableCollection *symbolTables) {
  SymbolRefAttr symbol = getCalleeSymbol();
  if (!symbol)
    return nullptr;
  if (symbolTables)
    return symbolTables->lookupNearestSymbolFrom(*this, symbol);
  return SymbolTable::lookupNearestSymbolFrom(*this, symbol);
}

Operation *CallOp::resolveCallable() { return resolveCallableInTable(nullptr); }

ParseResult CallOp::parse(OpAsmParser &parser, OperationState &result) {
  return param::parseParametricCallOp(parser, result, getCalleeAttrName(result.name),
                                      getArgAttrsAttrName(result.name),
                                      getResAttrsAttrName(result.name));
}

void CallOp::print(OpAsmPrinter &printer) {
  SmallVector<StringRef> elided;
  LifecyclePhaseAttr phases = getLifecyclePhasesAttr();
  if (phases && phases.getValue() == LifecyclePhase::Stateless)
    elided.push_back("lifecycle_phases");
  param::printParametricCallOp(*this, getCalleeAttr(), getArgAttrsAttr(), getResAttrsAttr(),
                               elided, printer);
}

LogicalResult CallOp::verify() {
  if (!llvm::isa<param::ParamSymbolType>(getCallee().getType()))
    return emitOpError("expected a callee expression of type `symbol`");
  return success();
}

/// Compares `actual` with `expected`. With a `positionMessage`, the first
/// position present in both lists whose types differ is reported with it
/// (followed by the expected type, " but got " and the actual one); any other
/// difference (the counts, or any type when there is no position message) is
/// reported as `countMessage`. `addNote` attaches the note at the callee.
static LogicalResult compareTypes(Location loc, TypeRange actual, TypeRange expected,
                                  StringRef countMessage, StringRef positionMessage,
                                  function_ref<void(Diagnostic &)> addNote) {
  size_t common = std::min(actual.size(), expected.size());
  if (!positionMessage.empty()) {
    for (size_t i = 0; i < common; ++i) {
      if (actual[i] == expected[i])
        continue;
      InFlightDiagnostic diag = emitError(loc) << positionMessage << expected[i]
                                               << " but got " << actual[i];
      addNote(*diag.getUnderlyingDiagnostic());
      return failure();
    }
  }
  if (actual.size() != expected.size() ||
      (positionMessage.empty() && !llvm::equal(actual, expected))) {
    InFlightDiagnostic diag = emitError(loc) << countMessage;
    addNote(*diag.getUnderlyingDiagnostic());
    return failure();
  }
  return success();
}

/// Checks the call against a resolved function, specialised by the call's
/// bindings when the function is parametric.
static LogicalResult verifyCallAgainst(CallOp call, FuncOp func) {
  Location loc = call.getLoc();
  Location funcLoc = func.getLoc();
  SmallVector<param::ParamDeclAttr> decls =
      llvm::cast<param::ParamScopeOpInterface>(func.getOperation())
          .collectVisibleParamDecls();

  auto bind = llvm::dyn_cast<param::ParamBindAttr>(call.getCalleeAttr());
  if (!bind) {
    auto note = [&](Diagnostic &diag) { diag.attachNote(funcLoc) << "for parametric op here"; };
    if (!decls.empty()) {
      InFlightDiagnostic diag = emitError(loc) << "no bindings provided";
      note(*diag.getUnderlyingDiagnostic());
      return failure();
    }
    FunctionType type = func.getFunctionType();
    if (failed(compareTypes(loc, call.getOperandTypes(), type.getInputs(),
                            "input types did not match callee signature", "", note)))
      return failure();
    return compareTypes(loc, call.getResultTypes(), type.getResults(),
                        "result types did not match callee signature", "", note);
  }

  ArrayRef<TypedAttr> binds = bind.getBinds();
  if (binds.size() != decls.size()) {
    InFlightDiagnostic diag = emitError(loc) << "not enough parameters provided by " << bind;
    diag.attachNote(funcLoc) << "referring to parametric op here";
    return failure();
  }
  return param::checkParamBindings(
      funcLoc, loc, decls, binds, func.getFunctionType(), [&](Type specialized) {
        auto type = llvm::dyn_cast<FunctionType>(specialized);
        if (!type) {
          InFlightDiagnostic diag = emitError(loc)
                                    << "bindings do not give a function type: " << specialized;
          diag.attachNote(funcLoc) << "referring to parametric op here";
          return failure();
        }
        auto note = [&](Diagnostic &diag) {
          diag.attachNote(funcLoc)
              << "referring to parametric op here with specialized signature " << type;
        };
        if (failed(compareTypes(loc, call.getOperandTypes(), type.getInputs(),
                                "input types did not match callee signature",
                                "expected an argument of type ", note)))
          return failure();
        return compareTypes(loc, call.getResultTypes(), type.getResults(),
                            "result types did not match callee signature",
                            "expected a result of type ", note);
      });
}

LogicalResult CallOp::verifySymbolUses(SymbolTableCollection &symbolTables) {
  SymbolRefAttr symbol = getCalleeSymbol();
  if (!symbol) {
    if (!llvm::isa<param::ParamAttrInterface>(getCalleeAttr()))
      return emitOpError("expected a parameter attribute if the callee is not resolved");
    return success();
  }
  if (auto module = (*this)->getParentOfType<ModuleOp>()) {
    Operation *found = symbolTables.lookupSymbolIn(module, symbol);
    if (auto func = llvm::dyn_cast_or_null<FuncOp>(found))
      return verifyCallAgainst(*this, func);
    Operation *root = symbolTables.lookupSymbolIn(module, symbol.getRootReference());
    if (llvm::isa_and_nonnull<ImportOp>(root))
      return success();
  }
  return emitOpError("could not resolve the callee to a `udml.func` or a `udml.import`");
}

//===----------------------------------------------------------------------===//
// udml.to_memref
//===----------------------------------------------------------------------===//

LogicalResult ToMemRefOp::verify() {
  Type dimsType = getDims().getType();
  if (dimsType != getStrides().getType())
    return emitOpError("dims type does not match strides type");
  auto size = llvm::dyn_cast<IntegerAttr>(llvm::cast<ArrayType>(dimsType).getSize());
  if (size && size.getValue().getSExtValue() != getResult().getType().getRank())
    return emitOpError("dims array rank does not match output rank");
  return success();
}

//===----------------------------------------------------------------------===//
// udml.placeholder
//===----------------------------------------------------------------------===//

namespace {

/// Turns a placeholder into the operation it names once that operation is
/// registered. The new operation must verify; otherwise the placeholder
/// stays and carries the verifier's message as a warning.
struct ResolvePlaceholder : public OpRewritePattern<PlaceholderOp> {
  using OpRewritePattern::OpRewritePattern;

  LogicalResult matchAndRewrite(PlaceholderOp placeholder,
                                PatternRewriter &rewriter) const override {
    if (placeholder.getKeepPlaceholder())
      return rewriter.notifyMatchFailure(placeholder, "keep_placeholder set");
    StringRef name = placeholder.getOpname();
    std::optional<RegisteredOperationName> registered =
        RegisteredOperationName::lookup(name, rewriter.getContext());
    if (!registered)
      return rewriter.notifyMatchFailure(placeholder, [&](Diagnostic &diag) {
        diag << "dialect " << name.split('.').first << " is not registered";
      });

    OperationState state(placeholder.getLoc(), *registered);
    for (NamedAttribute attribute : placeholder->getDiscardableAttrs())
      state.addAttribute(attribute.getName(), attribute.getValue());
    state.addOperands(placeholder.getInputs());
    state.addTypes(placeholder.getOutputs().getTypes());

    // Try the operation out beside the placeholder, without telling the
    // rewriter, so that a rejected candidate leaves no trace.
    Operation *candidate = Operation::create(state);
    placeholder->getBlock()->getOperations().insert(Block::iterator(placeholder),
                                                   candidate);
    std::string message;
    {
      ScopedDiagnosticHandler capture(rewriter.getContext(), [&](Diagnostic &diag) {
        if (message.empty() && diag.getSeverity() == DiagnosticSeverity::Error)
          message = diag.str();
        return success();
      });
      if (failed(mlir::verify(candidate)) && message.empty())
        message = "the operation does not verify";
    }
    if (!message.empty()) {
      candidate->erase();
      placeholder.emitWarning() << "placeholder kept: " << message;
      return failure();
    }
    candidate->remove();
    rewriter.insert(candidate);
    rewriter.replaceOp(placeholder, candidate->getResults());
    return success();
  }
};

} // namespace

void PlaceholderOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                                MLIRContext *context) {
  patterns.add<ResolvePlaceholder>(context);
}
