//===- FunctionOps.cpp - function and value ops ---------------------------===//

#include "compiler/dialects/zulk/ZulkDialect.h"
#include "compiler/dialects/zulk/ZulkServices.h"

#include "mlir/IR/OpImplementation.h"
#include "llvm/ADT/StringSet.h"

using namespace mlir;
using namespace mlir::zulk;

unsigned FunctionOp::getNumOutputs() {
  unsigned inputs = getFunctionType().getNumInputs();
  unsigned declared = getNumInputs();
  return inputs > declared ? inputs - declared : 0;
}

//===----------------------------------------------------------------------===//
// Text form
//===----------------------------------------------------------------------===//

namespace {

/// Prints arguments [first, last) of `block` as `(...)`: bare types when
/// `bare`, otherwise as named region arguments.
void printArgumentList(OpAsmPrinter &printer, Block *block, unsigned first,
                       unsigned last, bool bare) {
  printer << "(";
  for (unsigned i = first; i < last; ++i) {
    if (i != first)
      printer << ", ";
    BlockArgument argument = block->getArgument(i);
    if (bare)
      printer.printType(argument.getType());
    else
      printer.printRegionArgument(argument);
  }
  printer << ")";
}

/// Reads one `(...)` list whose elements are named arguments or bare types.
ParseResult parseArgumentList(OpAsmParser &parser,
                              SmallVectorImpl<OpAsmParser::Argument> &arguments,
                              SmallVectorImpl<Type> &types) {
  return parser.parseCommaSeparatedList(
      OpAsmParser::Delimiter::Paren,
      [&]() -> ParseResult {
        OpAsmParser::Argument argument;
        OptionalParseResult named = parser.parseOptionalArgument(
            argument, /*allowType=*/true, /*allowAttrs=*/true);
        if (named.has_value()) {
          if (failed(*named))
            return failure();
          argument.attrs = nullptr;
          arguments.push_back(argument);
          return success();
        }
        Type type;
        if (parser.parseType(type))
          return failure();
        types.push_back(type);
        return success();
      },
      " in argument list");
}

} // namespace

void FunctionOp::print(OpAsmPrinter &printer) {
  printer << ' ';
  printer.printSymbolName(getSymName());
  Block *block = getRegion().empty() ? nullptr : &getRegion().front();
  unsigned count = block ? block->getNumArguments() : 0;
  bool bare = !block || block->empty();
  // The verifier bounds `num_inputs` by the arguments; an unverified op
  // prints no more arguments than it has.
  unsigned inputs = std::min<unsigned>(getNumInputs(), count);
  printArgumentList(printer, block, 0, inputs, bare);
  if (count != getNumInputs()) {
    printer << " outs = ";
    printArgumentList(printer, block, inputs, count, bare);
  }
  printer.printOptionalAttrDictWithKeyword(
      (*this)->getAttrs(),
      {getSymNameAttrName(), getFunctionTypeAttrName(), getNumInputsAttrName()});
  // An empty body block is written by its argument types alone, which read
  // back into the same block.
  if (block && block->empty())
    return;
  printer << ' ';
  printer.printRegion(getRegion(), /*printEntryBlockArgs=*/false,
                      /*printBlockTerminators=*/true,
                      /*printEmptyBlock=*/false);
}

ParseResult FunctionOp::parse(OpAsmParser &parser, OperationState &result) {
  MLIRContext *context = parser.getContext();
  SMLoc nameLoc = parser.getCurrentLocation();
  StringAttr name;
  if (parser.parseSymbolName(name))
    return parser.emitError(nameLoc, "expected valid symbol name.");
  Properties &properties = result.getOrAddProperties<Properties>();
  properties.sym_name = FlatSymbolRefAttr::get(name);

  SmallVector<OpAsmParser::Argument> arguments;
  SmallVector<Type> types;
  if (parseArgumentList(parser, arguments, types))
    return failure();
  size_t inputCount = std::max(arguments.size(), types.size());
  if (inputCount > std::numeric_limits<uint16_t>::max())
    return parser.emitError(nameLoc, "a function takes at most 65535 inputs");
  properties.num_inputs =
      IntegerAttr::get(IntegerType::get(context, 16), APInt(16, inputCount));
  if (succeeded(parser.parseOptionalKeyword("outs")))
    if (parser.parseEqual() || parseArgumentList(parser, arguments, types))
      return failure();
  if (types.empty())
    for (OpAsmParser::Argument &argument : arguments)
      types.push_back(argument.type);
  properties.function_type =
      TypeAttr::get(FunctionType::get(context, types, {}));

  SMLoc attributesLoc = parser.getCurrentLocation();
  if (parser.parseOptionalAttrDictWithKeyword(result.attributes))
    return parser.emitError(attributesLoc, "failed to parse the attribute dictionary");
  if (failed(verifyInherentAttrs(result.name, result.attributes, [&]() {
        return parser.emitError(attributesLoc)
               << "'" << result.name.getStringRef() << "' op ";
      })))
    return failure();

  Region *body = result.addRegion();
  OptionalParseResult region = parser.parseOptionalRegion(
      *body, arguments, /*enableNameShadowing=*/false);
  if (region.has_value())
    return *region;
  Block *block = new Block();
  body->push_back(block);
  for (Type type : types)
    block->addArgument(type, UnknownLoc::get(context));
  return success();
}

//===----------------------------------------------------------------------===//
// Verification
//===----------------------------------------------------------------------===//

LogicalResult FunctionOp::verify() {
  unsigned inputs = getNumInputs();
  unsigned arguments = getBody().getNumArguments();
  unsigned typeInputs = getFunctionType().getNumInputs();
  if (inputs > arguments || inputs > typeInputs)
    return emitOpError("num_inputs ")
           << inputs << " exceeds the body's " << arguments
           << " arguments or the function type's " << typeInputs << " inputs";

  // The entry region stands first, and no two regions share a name: the
  // program and its passes find regions by name.
  llvm::StringSet<> names;
  unsigned index = 0;
  for (auto region : getBody().getOps<RegionOp>()) {
    StringRef name = region.getName();
    if (name == kDefaultEntrypoint && index > 0)
      return emitOpError(
          "@default_entrypoint should always be the first region in the "
          "function");
    if (!names.insert(name).second)
      return emitOpError("has two regions named '") << name << "'";
    ++index;
  }
  return success();
}

LogicalResult FunctionOp::verifySymbolUses(SymbolTableCollection &tables) {
  SymbolOp symbol = lookupProgramSymbol(*this, getSymNameAttr(), tables);
  if (!symbol)
    return emitOpError("expected a valid 'zulk.symbol' as the symbol ref");
  FunctionType type = symbol.getSymbol().getType();
  if (type.getNumInputs() != getNumInputs())
    return emitOpError("expected function inputs '")
           << getNumInputs() << "' to match symbol inputs '"
           << type.getNumInputs() << "'";
  if (type.getNumResults() != getNumOutputs())
    return emitOpError("expected function results '")
           << getNumOutputs() << "' to match symbol results '"
           << type.getNumResults() << "'";
  return success();
}
