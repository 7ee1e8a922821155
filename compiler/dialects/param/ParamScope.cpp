//===- ParamScope.cpp - parameter scopes, bindings and op headers ---------===//

#include "compiler/dialects/param/ParamScope.h"

#include "mlir/IR/AttrTypeSubElements.h"
#include "mlir/IR/Builders.h"
#include "mlir/Interfaces/CallInterfaces.h"
#include "mlir/Interfaces/FunctionImplementation.h"

using namespace mlir;
using namespace mlir::param;

#include "compiler/dialects/param/ParamOpInterfaces.cpp.inc"

//===----------------------------------------------------------------------===//
// Scope interface helpers
//===----------------------------------------------------------------------===//

SmallVector<ParamDeclAttr> mlir::param::collectVisibleParamDecls(Operation *op) {
  SmallVector<ParamDeclAttr> decls;
  if (auto scope = llvm::dyn_cast<ParamScopeOpInterface>(op))
    llvm::append_range(decls, scope.getParamDecls());
  for (Operation *parent = op->getParentOp(); parent; parent = parent->getParentOp()) {
    auto scope = llvm::dyn_cast<ParamScopeOpInterface>(parent);
    if (!scope)
      continue;
    ArrayRef<ParamDeclAttr> outer = scope.getParamDecls();
    decls.insert(decls.begin(), outer.begin(), outer.end());
  }
  return decls;
}

LogicalResult
mlir::param::applyParamBindingsToScope(ParamScopeOpInterface scope,
                                       const ParamBindings &bindings,
                                       SmallVectorImpl<ParamBindingUse> &uses) {
  if (failed(substituteParamBindings(scope.getOperation(), scope, bindings, uses)))
    return failure();
  eraseBoundParamDecls(scope, bindings);
  return success();
}

void mlir::param::eraseBoundParamDecls(ParamScopeOpInterface scope,
                                       const ParamBindings &bindings) {
  SmallVector<ParamDeclAttr> kept;
  for (ParamDeclAttr decl : scope.getParamDecls())
    if (!bindings.contains(decl.getName()))
      kept.push_back(decl);
  scope.setParamDecls(kept);
}

void mlir::param::printParamDeclList(OpAsmPrinter &printer,
                                     ArrayRef<ParamDeclAttr> decls) {
  if (decls.empty())
    return;
  printer << '<';
  llvm::interleaveComma(decls, printer, [&](ParamDeclAttr decl) {
    printer.printKeywordOrString(decl.getName());
    printer << ": " << decl.getType();
    if (decl.getValue()) {
      printer << " = ";
      printer.printAttributeWithoutType(decl.getValue());
    }
  });
  printer << '>';
}

ParseResult mlir::param::parseParamDeclList(OpAsmParser &parser,
                                            OperationState &state) {
  SmallVector<ParamDeclAttr> decls;
  if (succeeded(parser.parseOptionalLess()) && failed(parser.parseOptionalGreater())) {
    auto parseDecl = [&]() -> ParseResult {
      std::string name;
      Type type;
      if (parser.parseKeywordOrString(&name) || parser.parseColon() ||
          parser.parseType(type))
        return failure();
      if (failed(parser.parseOptionalEqual())) {
        decls.push_back(ParamDeclAttr::get(parser.getContext(), name, type, Attribute()));
        return success();
      }
      SMLoc valueLoc = parser.getCurrentLocation();
      Attribute raw;
      if (parser.parseAttribute(raw, type))
        return failure();
      auto value = llvm::dyn_cast<TypedAttr>(raw);
      if (!value)
        return parser.emitError(valueLoc, "invalid kind of attribute specified");
      decls.push_back(ParamDeclAttr::getFromValue(name, value));
      return success();
    };
    if (parser.parseCommaSeparatedList(parseDecl) || parser.parseGreater())
      return failure();
  }
  state.addAttribute("param_decls", ParamDeclArrayAttr::get(parser.getContext(), decls));
  return success();
}

//===----------------------------------------------------------------------===//
// Binding check and substitution
//===----------------------------------------------------------------------===//

LogicalResult
mlir::param::checkParamBindings(Location opLoc, Location useLoc,
                                ArrayRef<ParamDeclAttr> decls,
                                ArrayRef<TypedAttr> binds, Type type,
                                function_ref<LogicalResult(Type)> continuation) {
  size_t common = std::min(decls.size(), binds.size());
  AttrTypeReplacer replacer;
  // A reference takes the binding of the first declaration of its name.
  replacer.addReplacement([&](ParamRefAttr ref) -> std::optional<Attribute> {
    for (size_t i = 0; i < common; ++i)
      if (decls[i].getName() == ref.getName())
        return Attribute(binds[i]);
    return std::nullopt;
  });
  for (size_t i = 0; i < common; ++i) {
    Type declType = replacer.replace(decls[i].getType());
    Type bindType = binds[i].getType();
    if (declType == bindType)
      continue;
    InFlightDiagnostic diag = emitError(useLoc)
                              << "got binding of type " << bindType << " for decl "
                              << decls[i].getName() << " of type " << declType;
    diag.attachNote(opLoc) << "for parametric op here";
    return failure();
  }
  return continuation(replacer.replace(type));
}

LogicalResult mlir::param::substituteParamBindings(Operation *op,
                                                   ParamScopeOpInterface,
                                                   const ParamBindings &bindings,
                                                   SmallVectorImpl<ParamBindingUse> &uses) {
  AttrTypeReplacer replacer;
  replacer.addReplacement([&](ParamRefAttr ref) -> std::optional<Attribute> {
    auto it = bindings.find(ref.getName());
    if (it != bindings.end() && it->second)
      return it->second;
    return std::nullopt;
  });

  op->walk<WalkOrder::PreOrder>([&](Operation *nested) -> WalkResult {
    if (nested != op && llvm::isa<ParamScopeOpInterface>(nested)) {
      nested->erase();
      return WalkResult::skip();
    }
    replacer.replaceElementsIn(nested, /*replaceAttrs=*/true, /*replaceLocs=*/true,
                               /*replaceTypes=*/true);
    auto record = [&](ParamBindAttr bind) { uses.push_back({nested->getLoc(), bind}); };
    nested->getAttrDictionary().walk(record);
    for (Type type : nested->getOperandTypes())
      type.walk(record);
    for (Type type : nested->getResultTypes())
      type.walk(record);
    return WalkResult::advance();
  });
  return success();
}

//===----------------------------------------------------------------------===//
// Headers of parametric ops
//===----------------------------------------------------------------------===//

/// Checks the inherent attributes written in an op's attribute dictionary,
/// which would otherwise be dropped silently when they are of the wrong kind.
static LogicalResult verifyDictionaryEntries(OpAsmParser &parser, SMLoc loc,
                                             OperationName name,
                                             NamedAttrList &attributes) {
  return name.verifyInherentAttrs(attributes, [&] {
    return parser.emitError(loc) << "'" << name.getStringRef() << "' op ";
  });
}

void mlir::param::printParametricFunctionOp(FunctionOpInterface op,
                                            ArrayRef<StringRef> elidedAttrs,
                                            OpAsmPrinter &printer) {
  printer << ' ';
  printer.printSymbolName(op.getName());
  llvm::cast<ParamScopeOpInterface>(op.getOperation()).printParamDecls(printer);
  function_interface_impl::printFunctionSignature(printer, op, op.getArgumentTypes(),
                                                  /*isVariadic=*/false,
                                                  op.getResultTypes());
  SmallVector<StringRef> elided(elidedAttrs.begin(), elidedAttrs.end());
  elided.append({SymbolTable::getSymbolAttrName(), "param_decls", "function_type",
                 "arg_attrs", "res_attrs"});
  printer.printOptionalAttrDictWithKeyword(op->getAttrDictionary().getValue(), elided);
  printer << ' ';
  Region &body = op->getRegion(0);
  if (!body.empty())
    printer.printRegion(body, /*printEntryBlockArgs=*/false,
                        /*printBlockTerminators=*/true, /*printEmptyBlock=*/false);
}

ParseResult mlir::param::parseParametricFunctionOp(OpAsmParser &parser,
                                                   OperationState &state,
                                                   ParamDeclParser parseDecls) {
  Builder &builder = parser.getBuilder();
  SMLoc nameLoc = parser.getCurrentLocation();
  StringAttr name;
  if (parser.parseSymbolName(name))
    return parser.emitError(nameLoc, "expected valid symbol name.");
  state.addAttribute(SymbolTable::getSymbolAttrName(), name);

  if (state.name.hasInterface<ParamScopeOpInterface>() && parseDecls(parser, state))
    return failure();

  SMLoc signatureLoc = parser.getCurrentLocation();
  SmallVector<OpAsmParser::Argument> arguments;
  SmallVector<Type> resultTypes;
  SmallVector<DictionaryAttr> resultAttrs;
  bool isVariadic = false;
  if (function_interface_impl::parseFunctionSignatureWithArguments(
          parser, /*allowVariadic=*/false, arguments, isVariadic, resultTypes,
          resultAttrs))
    return parser.emitError(signatureLoc, "failed to parse the function signature");

  call_interface_impl::addArgAndResultAttrs(builder, state, arguments, resultAttrs,
                                            builder.getStringAttr("arg_attrs"),
                                            builder.getStringAttr("res_attrs"));
  SmallVector<Type> argumentTypes;
  for (const OpAsmParser::Argument &argument : arguments)
    argumentTypes.push_back(argument.type);
  state.addAttribute("function_type",
                     TypeAttr::get(builder.getFunctionType(argumentTypes, resultTypes)));

  SMLoc dictLoc = parser.getCurrentLocation();
  if (parser.parseOptionalAttrDictWithKeyword(state.attributes))
    return parser.emitError(dictLoc, "failed to parse the attribute dictionary");
  if (failed(verifyDictionaryEntries(parser, dictLoc, state.name, state.attributes)))
    return failure();

  Region *body = state.addRegion();
  SMLoc bodyLoc = parser.getCurrentLocation();
  OptionalParseResult parsed =
      parser.parseOptionalRegion(*body, arguments, /*enableNameShadowing=*/false);
  if (parsed.has_value() && failed(*parsed))
    return parser.emitError(bodyLoc, "failed to parse the body region");
  return success();
}

void mlir::param::printParametricScopeOp(SymbolOpInterface op,
                                         ArrayRef<StringRef> elidedAttrs,
                                         OpAsmPrinter &printer) {
  printer << ' ';
  printer.printSymbolName(op.getName());
  SmallVector<StringRef> elided(elidedAttrs.begin(), elidedAttrs.end());
  if (auto scope = llvm::dyn_cast<ParamScopeOpInterface>(op.getOperation())) {
    scope.printParamDecls(printer);
    elided.push_back("param_decls");
  }
  elided.push_back(SymbolTable::getSymbolAttrName());
  printer.printOptionalAttrDictWithKeyword(op->getAttrDictionary().getValue(), elided);
  printer << ' ';
  printer.printRegion(op->getRegion(0), /*printEntryBlockArgs=*/false,
                      /*printBlockTerminators=*/false, /*printEmptyBlock=*/false);
}

ParseResult mlir::param::parseParametricScopeOp(OpAsmParser &parser,
                                                OperationState &state,
                                                ParamDeclParser parseDecls) {
  Region *body = state.addRegion();
  StringAttr name;
  if (parser.parseSymbolName(name))
    return failure();
  if (state.name.hasInterface<ParamScopeOpInterface>() && parseDecls(parser, state))
    return failure();
  NamedAttrList attributes;
  SMLoc dictLoc = parser.getCurrentLocation();
  if (parser.parseOptionalAttrDictWithKeyword(attributes) ||
      failed(verifyDictionaryEntries(parser, dictLoc, state.name, attributes)))
    return failure();
  if (parser.parseRegion(*body, /*arguments=*/{}, /*enableNameShadowing=*/false))
    return failure();
  if (body->empty())
    body->emplaceBlock();
  state.addAttribute(SymbolTable::getSymbolAttrName(), name);
  state.attributes.append(attributes);
  return success();
}

SymbolRefAttr mlir::param::getCalleeSymbol(Attribute callee) {
  if (auto bind = llvm::dyn_cast_or_null<ParamBindAttr>(callee))
    callee = bind.getRef();
  if (auto constant = llvm::dyn_cast_or_null<ParamConstantAttr>(callee))
    callee = constant.getValue();
  return llvm::dyn_cast_or_null<SymbolRefAttr>(callee);
}

ParseResult mlir::param::parseParametricCallOp(OpAsmParser &parser, OperationState &state,
                                               StringAttr calleeName, StringAttr argAttrsName,
                                               StringAttr resAttrsName) {
  Builder &builder = parser.getBuilder();
  Attribute callee;
  if (succeeded(parser.parseOptionalLess())) {
    SMLoc loc = parser.getCurrentLocation();
    if (parser.parseAttribute(callee))
      return failure();
    if (!llvm::isa<ParamBindAttr>(callee))
      return parser.emitError(loc, "invalid kind of attribute specified");
    if (parser.parseGreater())
      return failure();
  } else if (parseParamExpression(parser, callee)) {
    return failure();
  }

  SmallVector<OpAsmParser::UnresolvedOperand> operands;
  if (parser.parseOperandList(operands, OpAsmParser::Delimiter::Paren))
    return failure();
  SMLoc dictLoc = parser.getCurrentLocation();
  if (parser.parseOptionalAttrDict(state.attributes) ||
      failed(state.name.verifyInherentAttrs(state.attributes, [&] {
        return parser.emitError(dictLoc) << "'" << state.name.getStringRef() << "' op ";
      })) ||
      parser.parseColon())
    return failure();

  SMLoc signatureLoc = parser.getCurrentLocation();
  SmallVector<Type> argTypes, resultTypes;
  SmallVector<DictionaryAttr> argAttrs, resultAttrs;
  if (call_interface_impl::parseFunctionSignature(parser, argTypes, argAttrs, resultTypes,
                                                  resultAttrs,
                                                  /*mustParseEmptyResult=*/true))
    return parser.emitError(signatureLoc, "failed to parse the signature");
  // Every operand needs its type: a count mismatch is an error, not a
  // silently dropped operand.
  if (parser.resolveOperands(operands, argTypes, signatureLoc, state.operands))
    return failure();

  state.addAttribute(calleeName, callee);
  state.addTypes(resultTypes);
  call_interface_impl::addArgAndResultAttrs(builder, state, argAttrs, resultAttrs,
                                            argAttrsName, resAttrsName);
  return success();
}

void mlir::param::printParametricCallOp(Operation *op, TypedAttr callee, ArrayAttr argAttrs,
                                        ArrayAttr resAttrs, ArrayRef<StringRef> elidedAttrs,
                                        OpAsmPrinter &printer) {
  printer << ' ';
  // Only a symbol reads back as the constant it came from; any other
  // constant is printed whole.
  auto constant = llvm::dyn_cast_or_null<ParamConstantAttr>(callee);
  if (constant && llvm::isa<SymbolRefAttr>(constant.getValue()))
    printer.printAttribute(constant.getValue());
  else if (auto bind = llvm::dyn_cast_or_null<ParamBindAttr>(callee))
    printParamBinding(printer, bind);
  else
    printer.printAttribute(callee);
  printer << '(' << op->getOperands() << ") ";
  SmallVector<StringRef> elided = {"callee", "arg_attrs", "res_attrs"};
  elided.append(elidedAttrs.begin(), elidedAttrs.end());
  printer.printOptionalAttrDict(op->getAttrDictionary().getValue(), elided);
  printer << " : ";
  call_interface_impl::printFunctionSignature(printer, op->getOperandTypes(), argAttrs,
                                              /*isVariadic=*/false, op->getResultTypes(),
                                              resAttrs);
}
