//===- StructureOps.cpp - functions, groups and terminators ---------------===//

#include "compiler/dialects/exec/ExecDialect.h"

#include "mlir/IR/PatternMatch.h"
#include "mlir/Interfaces/CallInterfaces.h"
#include "mlir/Interfaces/FunctionImplementation.h"
#include "llvm/ADT/BitVector.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

//===----------------------------------------------------------------------===//
// exec.function
//===----------------------------------------------------------------------===//

void FunctionOp::build(OpBuilder &builder, OperationState &state, StringRef name,
                       FunctionType type, ArrayRef<NamedAttribute> attrs,
                       ArrayRef<DictionaryAttr> argAttrs) {
  state.addAttribute(getSymNameAttrName(state.name), builder.getStringAttr(name));
  state.addAttribute(getFunctionTypeAttrName(state.name), TypeAttr::get(type));
  state.attributes.append(attrs.begin(), attrs.end());
  state.addRegion();
  if (argAttrs.empty())
    return;
  call_interface_impl::addArgAndResultAttrs(builder, state, argAttrs,
                                            /*resultAttrs=*/{},
                                            getArgAttrsAttrName(state.name),
                                            getResAttrsAttrName(state.name));
}

/// One argument of either list: `%name: type {attrs} loc(...)` or
/// `type {attrs} loc(...)`. The arguments of one function are all named or
/// all unnamed, across both lists.
static ParseResult parseFunctionArgument(OpAsmParser &parser,
                                         SmallVectorImpl<OpAsmParser::Argument> &arguments) {
  OpAsmParser::Argument argument;
  OptionalParseResult named =
      parser.parseOptionalArgument(argument, /*allowType=*/true, /*allowAttrs=*/true);
  if (named.has_value()) {
    if (failed(*named))
      return failure();
    if (!arguments.empty() && arguments.back().ssaName.name.empty())
      return parser.emitError(argument.ssaName.location,
                              "expected type instead of SSA identifier");
  } else {
    argument.ssaName.location = parser.getCurrentLocation();
    if (!arguments.empty() && !arguments.back().ssaName.name.empty())
      return parser.emitError(argument.ssaName.location, "expected SSA identifier");
    NamedAttrList attrs;
    if (parser.parseType(argument.type) || parser.parseOptionalAttrDict(attrs) ||
        parser.parseOptionalLocationSpecifier(argument.sourceLoc))
      return failure();
    argument.attrs = attrs.getDictionary(parser.getContext());
  }
  arguments.push_back(argument);
  return success();
}

static ParseResult parseFunctionArguments(OpAsmParser &parser,
                                          SmallVectorImpl<OpAsmParser::Argument> &arguments) {
  return parser.parseCommaSeparatedList(OpAsmParser::Delimiter::Paren, [&] {
    return parseFunctionArgument(parser, arguments);
  });
}

/// After `->`: one type without attributes, or a parenthesized list, possibly
/// empty, of types each with an optional attribute dictionary.
static ParseResult parseFunctionResults(OpAsmParser &parser, SmallVectorImpl<Type> &types,
                                        SmallVectorImpl<DictionaryAttr> &attrs) {
  if (failed(parser.parseOptionalLParen())) {
    Type type;
    if (parser.parseType(type))
      return failure();
    types.push_back(type);
    attrs.push_back(DictionaryAttr());
    return success();
  }
  if (succeeded(parser.parseOptionalRParen()))
    return success();
  if (parser.parseCommaSeparatedList([&]() -> ParseResult {
        Type type;
        NamedAttrList resultAttrs;
        if (parser.parseType(type) || parser.parseOptionalAttrDict(resultAttrs))
          return failure();
        types.push_back(type);
        attrs.push_back(resultAttrs.getDictionary(parser.getContext()));
        return success();
      }))
    return failure();
  return parser.parseRParen();
}

/// `[visibility] @name(ins) [outs = (outs)] [-> results] [attributes {...}]
/// [body]`. The visibility is `private`, `public` or `nested`.
ParseResult FunctionOp::parse(OpAsmParser &parser, OperationState &result) {
  Builder &builder = parser.getBuilder();
  // Fails only when no visibility keyword follows.
  (void)impl::parseOptionalVisibilityKeyword(parser, result.attributes);
  StringAttr name;
  if (parser.parseSymbolName(name, getSymNameAttrName(result.name), result.attributes))
    return failure();

  SmallVector<OpAsmParser::Argument> arguments;
  if (parseFunctionArguments(parser, arguments))
    return failure();
  if (succeeded(parser.parseOptionalKeyword("outs")) &&
      (parser.parseEqual() || parseFunctionArguments(parser, arguments)))
    return failure();
  SmallVector<Type> resultTypes;
  SmallVector<DictionaryAttr> resultAttrs;
  if (succeeded(parser.parseOptionalArrow()) &&
      parseFunctionResults(parser, resultTypes, resultAttrs))
    return failure();

  SmallVector<Type> argumentTypes;
  for (const OpAsmParser::Argument &argument : arguments)
    argumentTypes.push_back(argument.type);
  result.addAttribute(getFunctionTypeAttrName(result.name),
                      TypeAttr::get(builder.getFunctionType(argumentTypes, resultTypes)));
  if (parser.parseOptionalAttrDictWithKeyword(result.attributes))
    return failure();
  call_interface_impl::addArgAndResultAttrs(builder, result, arguments, resultAttrs,
                                            getArgAttrsAttrName(result.name),
                                            getResAttrsAttrName(result.name));

  Region *body = result.addRegion();
  SMLoc bodyLoc = parser.getCurrentLocation();
  OptionalParseResult parsedBody =
      parser.parseOptionalRegion(*body, arguments, /*enableNameShadowing=*/false);
  if (parsedBody.has_value()) {
    if (failed(*parsedBody))
      return failure();
    // `{}` gives an entry block of the arguments and nothing else.
    if (body->empty() || (body->hasOneBlock() && body->front().empty()))
      return parser.emitError(bodyLoc, "expected non-empty function body");
  }
  return success();
}

/// Prints inputs [begin, end) of the function: the entry-block arguments
/// when there is a body, else the types, each with its attributes.
static void printFunctionArguments(OpAsmPrinter &printer, FunctionOp function,
                                   unsigned begin, unsigned end) {
  ArrayRef<Type> inputs = function.getFunctionType().getInputs();
  ArrayAttr argAttrs = function.getArgAttrsAttr();
  Region &body = function.getBody();
  printer << '(';
  for (unsigned i = begin; i < end; ++i) {
    if (i != begin)
      printer << ", ";
    ArrayRef<NamedAttribute> attrs;
    if (argAttrs && i < argAttrs.size())
      if (auto dictionary = dyn_cast<DictionaryAttr>(argAttrs[i]))
        attrs = dictionary.getValue();
    if (!body.empty() && i < body.getNumArguments()) {
      printer.printRegionArgument(body.getArgument(i), attrs);
      continue;
    }
    printer.printType(inputs[i]);
    printer.printOptionalAttrDict(attrs);
  }
  printer << ')';
}

void FunctionOp::print(OpAsmPrinter &printer) {
  printer << ' ';
  if (std::optional<StringRef> visibility = getSymVisibility())
    printer << *visibility << ' ';
  printer.printSymbolName(getSymName());

  FunctionType type = getFunctionType();
  unsigned numInputs = type.getNumInputs();
  unsigned numOuts = std::min(type.getNumResults(), numInputs);
  unsigned numIns = numInputs - numOuts;
  printFunctionArguments(printer, *this, 0, numIns);
  if (type.getNumResults() > 0) {
    printer << " outs = ";
    printFunctionArguments(printer, *this, numIns, numInputs);
    printer << " -> ";
    ArrayAttr resAttrs = getResAttrsAttr();
    auto resultAttrs = [&](unsigned i) -> ArrayRef<NamedAttribute> {
      if (resAttrs && i < resAttrs.size())
        if (auto dictionary = dyn_cast<DictionaryAttr>(resAttrs[i]))
          return dictionary.getValue();
      return {};
    };
    bool parenthesized = type.getNumResults() > 1 ||
                         isa<FunctionType>(type.getResult(0)) ||
                         !resultAttrs(0).empty();
    if (parenthesized)
      printer << '(';
    llvm::interleaveComma(llvm::seq(type.getNumResults()), printer, [&](unsigned i) {
      printer.printType(type.getResult(i));
      printer.printOptionalAttrDict(resultAttrs(i));
    });
    if (parenthesized)
      printer << ')';
  }
  printer.printOptionalAttrDictWithKeyword(
      (*this)->getAttrs(),
      {getArgAttrsAttrName(), getFunctionTypeAttrName(), getResAttrsAttrName(),
       getSymNameAttrName(), getSymVisibilityAttrName()});
  if (!getBody().empty()) {
    printer << ' ';
    printer.printRegion(getBody(), /*printEntryBlockArgs=*/false,
                        /*printBlockTerminators=*/true);
  }
}

/// Destination-passing signature: the last N inputs have the N result types,
/// in order.
LogicalResult FunctionOp::verify() {
  ArrayRef<Type> inputs = getFunctionType().getInputs();
  ArrayRef<Type> results = getFunctionType().getResults();
  if (results.size() > inputs.size() || inputs.take_back(results.size()) != results)
    return emitOpError("inconsistent DPS signature");
  return success();
}

//===----------------------------------------------------------------------===//
// exec.return
//===----------------------------------------------------------------------===//

LogicalResult ReturnOp::verify() {
  auto function = dyn_cast_or_null<FunctionOp>((*this)->getParentOp());
  if (!function)
    return emitOpError("must be enclosed in a function");
  ArrayRef<Type> results = function.getFunctionType().getResults();
  if (getNumOperands() != results.size())
    return emitOpError() << "has " << getNumOperands()
                         << " operands, but enclosing function (@" << function.getSymName()
                         << ") returns " << results.size();
  for (auto [index, operandType, resultType] :
       llvm::enumerate(getOperandTypes(), results))
    if (operandType != resultType)
      return emitOpError() << "type of return operand " << index << " (" << operandType
                           << ") doesn't match function result type (" << resultType
                           << ")"
                           << " in function @" << function.getSymName();
  return success();
}

//===----------------------------------------------------------------------===//
// exec.isolated_group
//===----------------------------------------------------------------------===//

OperandRange IsolatedGroupOp::getEntrySuccessorOperands(RegionSuccessor) {
  return getInputs();
}

void IsolatedGroupOp::getSuccessorRegions(RegionBranchPoint point,
                                          SmallVectorImpl<RegionSuccessor> &regions) {
  getSingleRegionSuccessors(*this, point, regions);
}

namespace mlir::QUIB::Compiler::Exec {
namespace {

/// Drops the results of a group that nobody uses, and the values its yield
/// hands back for them, by recreating the group with the used results only.
template <typename GroupOp>
struct GroupDropUnusedResults : public OpRewritePattern<GroupOp> {
  using OpRewritePattern<GroupOp>::OpRewritePattern;

  LogicalResult matchAndRewrite(GroupOp group, PatternRewriter &rewriter) const override {
    Region &region = group.getRegion();
    if (region.empty() || !region.hasOneBlock() || group->getNumResults() == 0)
      return failure();
    // A yield that does not match the results is left to the verifier.
    auto yield = dyn_cast<YieldOp>(region.front().getTerminator());
    if (!yield || yield->getNumOperands() != group->getNumResults())
      return failure();

    SmallVector<Value> kept;
    SmallVector<std::pair<unsigned, unsigned>> moved;
    for (unsigned i = 0, e = group->getNumResults(); i < e; ++i) {
      if (group->getResult(i).use_empty())
        continue;
      moved.emplace_back(i, kept.size());
      kept.push_back(yield->getOperand(i));
    }
    if (kept.size() == yield->getNumOperands())
      return failure();

    {
      OpBuilder::InsertionGuard guard(rewriter);
      rewriter.setInsertionPoint(yield);
      rewriter.replaceOpWithNewOp<YieldOp>(yield, kept);
    }
    auto replacement = GroupOp::create(rewriter, group.getLoc(), ValueRange(kept).getTypes(),
                                       group->getOperands(), group->getAttrs());
    rewriter.inlineRegionBefore(region, replacement.getRegion(),
                                replacement.getRegion().end());
    for (auto [oldIndex, newIndex] : moved)
      rewriter.replaceAllUsesWith(group->getResult(oldIndex),
                                  replacement->getResult(newIndex));
    rewriter.eraseOp(group);
    return success();
  }
};

/// Drops the operands of a group whose region arguments nobody uses.
template <typename GroupOp>
struct GroupDropUnusedOperands : public OpRewritePattern<GroupOp> {
  using OpRewritePattern<GroupOp>::OpRewritePattern;

  LogicalResult matchAndRewrite(GroupOp group, PatternRewriter &rewriter) const override {
    if (group->getNumOperands() == 0 || group.getRegion().empty())
      return failure();
    // Arguments that do not match the operands are left to the verifier.
    Block &entry = group.getRegion().front();
    if (entry.getNumArguments() != group->getNumOperands())
      return failure();
    llvm::BitVector unused(entry.getNumArguments());
    SmallVector<Value> kept;
    for (unsigned j = 0, e = entry.getNumArguments(); j < e; ++j) {
      if (entry.getArgument(j).use_empty())
        unused.set(j);
      else
        kept.push_back(group->getOperand(j));
    }
    if (unused.none())
      return failure();
    rewriter.modifyOpInPlace(group, [&] {
      entry.eraseArguments(unused);
      group->setOperands(kept);
    });
    return success();
  }
};

} // namespace
} // namespace mlir::QUIB::Compiler::Exec

void IsolatedGroupOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                                  MLIRContext *context) {
  patterns.add<GroupDropUnusedResults<IsolatedGroupOp>>(context);
  patterns.add<GroupDropUnusedOperands<IsolatedGroupOp>>(context);
}
