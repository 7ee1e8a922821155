//===- GraphOps.cpp - semantics of graphs, invokes and delegates ----------===//

#include "compiler/dialects/tarsel/HandleOps.h"
#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/OpImplementation.h"
#include "mlir/Interfaces/FunctionImplementation.h"

using namespace mlir;
using namespace mlir::tarsel;

/// Names of the argument and result attributes the dialect gives meaning to.
static constexpr StringLiteral kNameAttr = "tarsel.name";
static constexpr StringLiteral kDefaultValueAttr = "tarsel.default_value";
/// A graph carrying this unit attribute has invocations without effects.
static constexpr StringLiteral kPureAttr = "__tarsel_pure__";

/// Read, write, allocate and free of the default resource: what an op whose
/// effects are not known may do.
static void addAllMemoryEffects(
    SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &effects) {
  effects.emplace_back(MemoryEffects::Read::get());
  effects.emplace_back(MemoryEffects::Write::get());
  effects.emplace_back(MemoryEffects::Allocate::get());
  effects.emplace_back(MemoryEffects::Free::get());
}

/// The attribute `name` of `op`, inherent or discardable.
static Attribute lookupAnyAttr(Operation *op, StringRef name) {
  if (std::optional<Attribute> inherent = op->getInherentAttr(name))
    if (*inherent)
      return *inherent;
  return op->getDiscardableAttr(name);
}

//===----------------------------------------------------------------------===//
// tarsel.graph
//===----------------------------------------------------------------------===//

void GraphOp::build(OpBuilder &builder, OperationState &state, StringRef name,
                    FunctionType type, bool isPrivate, bool externalize, bool noInline) {
  build(builder, state, builder.getStringAttr(name), TypeAttr::get(type),
        param::ParamDeclArrayAttr::get(builder.getContext(), {}),
        isPrivate ? builder.getUnitAttr() : UnitAttr(),
        externalize ? builder.getUnitAttr() : UnitAttr(),
        noInline ? builder.getUnitAttr() : UnitAttr(), CompositeDeclarationAttr(),
        ArrayAttr(), ArrayAttr());
}

ParseResult GraphOp::parse(OpAsmParser &parser, OperationState &result) {
  Builder &builder = parser.getBuilder();
  // The flags come in any order; one written twice is reported by MLIR as a
  // duplicate attribute.
  while (true) {
    StringRef flag;
    if (succeeded(parser.parseOptionalKeyword("private")))
      flag = getPrivAttrName(result.name);
    else if (succeeded(parser.parseOptionalKeyword("externalize")))
      flag = getExternalizeAttrName(result.name);
    else if (succeeded(parser.parseOptionalKeyword("noinline")))
      flag = getNoInlineAttrName(result.name);
    else
      break;
    result.attributes.append(flag, builder.getUnitAttr());
  }
  return param::parseParametricFunctionOp(parser, result, GraphOp::parseParamDecls);
}

void GraphOp::print(OpAsmPrinter &printer) {
  if (getPriv())
    printer << " private";
  if (getExternalize())
    printer << " externalize";
  if (getNoInline())
    printer << " noinline";
  param::printParametricFunctionOp(
      *this, {"priv", "externalize", "no_inline", SymbolTable::getVisibilityAttrName()},
      printer);
}

SymbolTable::Visibility GraphOp::getVisibility() {
  return getPriv() ? SymbolTable::Visibility::Private : SymbolTable::Visibility::Public;
}

bool GraphOp::isPrivate() { return getPriv(); }
bool GraphOp::isPublic() { return !getPriv(); }
bool GraphOp::isNested() { return false; }

void GraphOp::setVisibility(SymbolTable::Visibility visibility) {
  if (visibility == SymbolTable::Visibility::Nested)
    llvm::report_fatal_error("GraphOp has no concept of 'nested' visibility");
  setPriv(visibility == SymbolTable::Visibility::Private);
}

void GraphOp::setPrivate() { setPriv(true); }
void GraphOp::setPublic() { setPriv(false); }
void GraphOp::setNested() { setVisibility(SymbolTable::Visibility::Nested); }

// A private graph is used only inside the module; an externalized one is
// provided from elsewhere when nothing here calls it.
bool GraphOp::canDiscardOnUseEmpty() { return getPriv() || getExternalize(); }

Attribute GraphOp::getArgDefaultValue(unsigned index) {
  return getArgAttr(index, kDefaultValueAttr);
}

/// The shape rule between a declared result type and the type returned: two
/// shaped types of one kind must agree in rank and in every static declared
/// extent (element types are not compared); other types must be equal.
static LogicalResult checkReturnedType(GraphOp graph, Type declared, Type actual) {
  auto declaredShaped = llvm::dyn_cast<ShapedType>(declared);
  auto actualShaped = llvm::dyn_cast<ShapedType>(actual);
  if (declaredShaped && actualShaped && declared.getTypeID() == actual.getTypeID()) {
    bool matches = declaredShaped.hasRank() == actualShaped.hasRank();
    if (matches && declaredShaped.hasRank()) {
      matches = declaredShaped.getRank() == actualShaped.getRank();
      for (auto [want, got] : llvm::zip(declaredShaped.getShape(), actualShaped.getShape()))
        matches = matches && (ShapedType::isDynamic(want) || want == got);
    }
    if (!matches)
      return graph.emitOpError() << "expected " << declared << ", got " << actual;
    return success();
  }
  if (declared != actual)
    return graph.emitOpError() << "expected type " << declared << ", got " << actual;
  return success();
}

/// Values of `values` whose type is `T`.
template <typename T>
static SmallVector<Value> valuesOfType(ValueRange values) {
  return llvm::to_vector(
      llvm::make_filter_range(values, [](Value value) { return llvm::isa<T>(value.getType()); }));
}

/// The k-th token output, when it comes from an access of a handle, must
/// come from the k-th handle input; other tokens are not constrained.
static bool tokensFollowHandles(ValueRange inputs, ValueRange outputs) {
  SmallVector<Value> handles = valuesOfType<HandleType>(inputs);
  SmallVector<Value> tokens = valuesOfType<TokenType>(outputs);
  for (auto [handle, token] : llvm::zip(handles, tokens)) {
    Value accessed = getHandleOfTokenProducer(token);
    if (accessed && accessed != handle)
      return false;
  }
  return true;
}

/// Moves a legacy array of names ("inputs" or "outputs") into the
/// "tarsel.name" entries of the argument or result dictionaries.
static void normalizeLegacyNames(GraphOp graph, StringRef legacyName, bool arguments) {
  auto names = llvm::dyn_cast_or_null<ArrayAttr>(lookupAnyAttr(graph, legacyName));
  if (!names || names.empty())
    return;
  for (auto [index, name] : llvm::enumerate(names)) {
    if (arguments) {
      if (graph.getArgAttr(index, kNameAttr) != name)
        graph.setArgAttr(index, kNameAttr, name);
    } else if (graph.getResultAttr(index, kNameAttr) != name) {
      graph.setResultAttr(index, kNameAttr, name);
    }
  }
  graph->removeAttr(legacyName);
}

LogicalResult GraphOp::verify() {
  if (lookupAnyAttr(*this, SymbolTable::getVisibilityAttrName()))
    return emitOpError("graphs do not allow the default symbol visibility attr");
  if (getPriv() && getExternalize())
    return emitOpError("graphs marked 'externalize' must not be private");
  Region &body = getBodyRegion();
  if (body.empty()) {
    if (!getPriv())
      return emitOpError("non-private graphs must have a body");
    return success();
  }
  Block &entry = body.front();
  auto output = llvm::dyn_cast_or_null<OutputOp>(
      entry.empty() ? nullptr : &entry.back());
  if (!output || !output->hasTrait<OpTrait::IsTerminator>())
    return emitOpError("expected the 'tarsel.output' terminator");

  FunctionType type = getFunctionType();
  ArrayRef<Type> declared = type.getResults();
  if (declared.size() != output->getNumOperands())
    return emitOpError() << "expected " << declared.size() << " results, got "
                         << output->getNumOperands();
  for (auto [want, got] : llvm::zip(declared, output->getOperandTypes()))
    if (failed(checkReturnedType(*this, want, got)))
      return failure();

  auto isHandle = [](Type t) { return llvm::isa<HandleType>(t); };
  auto isToken = [](Type t) { return llvm::isa<TokenType>(t); };
  if (llvm::count_if(type.getInputs(), isHandle) != llvm::count_if(declared, isToken))
    return emitOpError("number of handle inputs must match number of token outputs");
  if (!tokensFollowHandles(entry.getArguments(), output->getOperands()))
    return emitOpError("order of token outputs does not match order of handle inputs");

  normalizeLegacyNames(*this, "inputs", /*arguments=*/true);
  normalizeLegacyNames(*this, "outputs", /*arguments=*/false);
  return success();
}

void GraphOp::getEffects(
    SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &effects) {
  if (getBodyRegion().empty()) {
    addAllMemoryEffects(effects);
    return;
  }
  for (Block &block : getBodyRegion())
    for (Operation &op : block)
      op.walk<WalkOrder::PreOrder>([&](Operation *nested) {
        if (auto iface = llvm::dyn_cast<MemoryEffectOpInterface>(nested)) {
          iface.getEffects(effects);
          return WalkResult::skip();
        }
        if (nested->getNumRegions() == 0 ||
            nested->hasTrait<OpTrait::HasRecursiveMemoryEffects>())
          return WalkResult::advance();
        addAllMemoryEffects(effects);
        return WalkResult::skip();
      });
}

//===----------------------------------------------------------------------===//
// tarsel.invoke
//===----------------------------------------------------------------------===//

SymbolRefAttr InvokeOp::getCalleeSymbol() { return param::getCalleeSymbol(getCalleeAttr()); }

CallInterfaceCallable InvokeOp::getCallableForCallee() {
  if (SymbolRefAttr symbol = getCalleeSymbol())
    return symbol;
  return CallInterfaceCallable();
}

void InvokeOp::setCalleeFromCallable(CallInterfaceCallable callee) {
  setCalleeAttr(param::ParamConstantAttr::get(llvm::cast<SymbolRefAttr>(callee)));
}

Operation::operand_range InvokeOp::getArgOperands() { return getOperands(); }

MutableOperandRange InvokeOp::getArgOperandsMutable() { return getOperandsMutable(); }

/// The first op that `symbol` names in the symbol tables enclosing `from`,
/// innermost first.
static Operation *lookupSymbolInEnclosingTables(SymbolTableCollection &tables,
                                                Operation *from, SymbolRefAttr symbol) {
  for (Operation *table = from->getParentOp(); table; table = table->getParentOp())
    if (table->hasTrait<OpTrait::SymbolTable>())
      if (Operation *found = tables.lookupSymbolIn(table, symbol))
        return found;
  return nullptr;
}

Operation *InvokeOp::resolveCallableInTable(SymbolTableCollection *symbolTables) {
  SymbolRefAttr symbol = getCalleeSymbol();
  if (!symbol)
    return nullptr;
  SymbolTableCollection local;
  SymbolTableCollection &tables = symbolTables ? *symbolTables : local;
  if (Operation *found = lookupSymbolInEnclosingTables(tables, *this, symbol))
    return found;
  // A reference into an imported module resolves to the import that carries
  // its root name.
  return lookupSymbolInEnclosingTables(
      tables, *this, FlatSymbolRefAttr::get(symbol.getRootReference()));
}

Operation *InvokeOp::resolveCallable() { return resolveCallableInTable(nullptr); }

ParseResult InvokeOp::parse(OpAsmParser &parser, OperationState &result) {
  return param::parseParametricCallOp(parser, result, getCalleeAttrName(result.name),
                                      getArgAttrsAttrName(result.name),
                                      getResAttrsAttrName(result.name));
}

void InvokeOp::print(OpAsmPrinter &printer) {
  param::printParametricCallOp(*this, getCalleeAttr(), getArgAttrsAttr(), getResAttrsAttr(),
                               {}, printer);
}

/// Compares the invoke's `actual` types with the `expected` ones: the counts
/// first, then position by position with `same`. A count mismatch is
/// reported as `countMessage`, a position as `positionMessage` followed by
/// the expected type, " but got " and the actual one.
static LogicalResult compareSignature(InvokeOp invoke, TypeRange actual, TypeRange expected,
                                      StringRef countMessage, StringRef positionMessage,
                                      function_ref<bool(Type, Type)> same,
                                      function_ref<void(Diagnostic &)> addNote) {
  std::optional<InFlightDiagnostic> diag;
  if (actual.size() != expected.size()) {
    diag.emplace(emitError(invoke.getLoc()) << countMessage);
  } else {
    for (auto [want, got] : llvm::zip(expected, actual)) {
      if (same(want, got))
        continue;
      if (positionMessage.empty())
        diag.emplace(emitError(invoke.getLoc()) << countMessage);
      else
        diag.emplace(emitError(invoke.getLoc())
                     << positionMessage << want << " but got " << got);
      break;
    }
  }
  if (!diag)
    return success();
  addNote(*diag->getUnderlyingDiagnostic());
  return failure();
}

/// Checks an invoke against the graph it resolves to: a parametric graph
/// needs one bound value per visible declaration and a signature that
/// matches once they are substituted; any other graph an exact signature.
static LogicalResult verifyInvokeBindings(GraphOp graph, InvokeOp invoke) {
  Location loc = invoke.getLoc();
  Location graphLoc = graph.getLoc();
  SmallVector<param::ParamDeclAttr> decls = param::collectVisibleParamDecls(graph);

  auto bind = llvm::dyn_cast<param::ParamBindAttr>(invoke.getCalleeAttr());
  if (!bind) {
    auto note = [&](Diagnostic &diag) { diag.attachNote(graphLoc) << "for parametric op here"; };
    if (!decls.empty()) {
      InFlightDiagnostic diag = emitError(loc) << "no bindings provided";
      note(*diag.getUnderlyingDiagnostic());
      return failure();
    }
    auto equal = [](Type a, Type b) { return a == b; };
    FunctionType type = graph.getFunctionType();
    if (failed(compareSignature(invoke, invoke.getOperandTypes(), type.getInputs(),
                                "input types did not match callee signature", "", equal,
                                note)))
      return failure();
    return compareSignature(invoke, invoke.getResultTypes(), type.getResults(),
                            "result types did not match callee signature", "", equal, note);
  }

  if (bind.getBinds().size() != decls.size()) {
    InFlightDiagnostic diag = emitError(loc) << "not enough parameters provided by " << bind;
    diag.attachNote(graphLoc) << "referring to parametric op here";
    return failure();
  }
  return param::checkParamBindings(
      graphLoc, loc, decls, bind.getBinds(), graph.getFunctionType(), [&](Type specialized) {
        auto type = llvm::dyn_cast<FunctionType>(specialized);
        if (!type) {
          InFlightDiagnostic diag = emitError(loc)
                                    << "bindings do not give a function type: " << specialized;
          diag.attachNote(graphLoc) << "referring to parametric op here";
          return failure();
        }
        auto note = [&](Diagnostic &diag) {
          diag.attachNote(graphLoc)
              << "referring to parametric op here with specialized signature " << type;
        };
        if (failed(compareSignature(invoke, invoke.getOperandTypes(), type.getInputs(),
                                    "input types did not match callee signature",
                                    "expected an argument of type ", typesCompatible, note)))
          return failure();
        return compareSignature(invoke, invoke.getResultTypes(), type.getResults(),
                                "result types did not match callee signature",
                                "expected a result of type ", typesCompatible, note);
      });
}

LogicalResult InvokeOp::verifySymbolUses(SymbolTableCollection &symbolTables) {
  if (!getCalleeSymbol() && llvm::isa<param::ParamAttrInterface>(getCalleeAttr()))
    return success();
  Operation *found = resolveCallableInTable(&symbolTables);
  if (auto graph = llvm::dyn_cast_or_null<GraphOp>(found))
    return verifyInvokeBindings(graph, *this);
  if (llvm::isa_and_nonnull<udml::ImportOp>(found))
    return success();
  return emitOpError() << "could not resolve the callee " << getCalleeAttr()
                       << " to a `tarsel.graph` or a `udml.import`";
}

void InvokeOp::getEffects(
    SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &effects) {
  if (SymbolRefAttr symbol = getCalleeSymbol()) {
    auto graph =
        llvm::dyn_cast_or_null<GraphOp>(SymbolTable::lookupNearestSymbolFrom(*this, symbol));
    if (graph && lookupAnyAttr(graph, kPureAttr))
      return;
  }
  addAllMemoryEffects(effects);
}

//===----------------------------------------------------------------------===//
// tarsel.delegate and tarsel.isolated_group
//===----------------------------------------------------------------------===//

// The constant folder must not evaluate either: their meaning is in the
// delegate's hands.
bool DelegateOp::isFoldable() { return false; }
bool IsolatedGroupOp::isFoldable() { return false; }
