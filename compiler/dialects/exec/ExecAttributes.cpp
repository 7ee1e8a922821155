//===- ExecAttributes.cpp - attributes of the execution dialect -----------===//

#include "compiler/dialects/exec/ExecDialectBase.h"

#include "mlir/IR/AffineMap.h"
#include "mlir/IR/DialectImplementation.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

#include "compiler/dialects/exec/ExecEnums.cpp.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/exec/ExecAttrs.cpp.inc"

void ExecDialect::registerAttributes() {
  addAttributes<
#define GET_ATTRDEF_LIST
#include "compiler/dialects/exec/ExecAttrs.cpp.inc"
      >();
}

//===----------------------------------------------------------------------===//
// #exec.memory_layout
//===----------------------------------------------------------------------===//

/// Reads the optional group `keyword: (items)`: nothing when the keyword does
/// not follow; `parseItems` reads what stands between the parentheses.
static ParseResult parseLayoutGroup(AsmParser &parser, StringRef keyword,
                                    function_ref<ParseResult()> parseItems) {
  if (failed(parser.parseOptionalKeyword(keyword)))
    return success();
  if (parser.parseColon() || parser.parseLParen() || parseItems())
    return failure();
  return parser.parseRParen();
}

/// One or more integers separated by commas; on failure the parameter's
/// message is added.
template <typename IntT>
static ParseResult parseIntegerList(AsmParser &parser, SmallVectorImpl<IntT> &items,
                                    StringRef parameter, StringRef cppType) {
  if (parser.parseCommaSeparatedList([&]() -> ParseResult {
        IntT item;
        if (parser.parseInteger(item))
          return failure();
        items.push_back(item);
        return success();
      }))
    return parser.emitError(parser.getCurrentLocation())
           << "failed to parse EXEC_MemoryLayout parameter '" << parameter
           << "' which is to be a `::llvm::ArrayRef<" << cppType << ">`";
  return success();
}

/// `memory_layout` then, each optional and in this order, `ordering: (...)`,
/// `alignments: (...)`, `interleave: (AxB)`, `strides: (?xAxB)`.
Attribute MemoryLayoutAttr::parse(AsmParser &parser, Type) {
  SmallVector<int32_t> ordering;
  SmallVector<int64_t> alignments, interleave, strides;
  auto dimensions = [&](SmallVector<int64_t> &items) {
    return [&parser, &items]() {
      return parser.parseDimensionList(items, /*allowDynamic=*/true,
                                       /*withTrailingX=*/false);
    };
  };
  if (parseLayoutGroup(parser, "ordering",
                       [&] {
                         return parseIntegerList(parser, ordering, "dimsOrdering",
                                                 "int32_t");
                       }) ||
      parseLayoutGroup(parser, "alignments",
                       [&] {
                         return parseIntegerList(parser, alignments, "alignments",
                                                 "int64_t");
                       }) ||
      parseLayoutGroup(parser, "interleave", dimensions(interleave)) ||
      parseLayoutGroup(parser, "strides", dimensions(strides)))
    return {};
  // MLIR does not look at what is left of the attribute's body; a group out
  // of order would be dropped without a word.
  for (StringRef keyword : {"ordering", "alignments", "interleave", "strides"}) {
    SMLoc location = parser.getCurrentLocation();
    if (succeeded(parser.parseOptionalKeyword(keyword))) {
      parser.emitError(location)
          << "memory layout group '" << keyword
          << "' out of order: the groups are ordering, alignments, interleave, strides";
      return {};
    }
  }
  return MemoryLayoutAttr::get(parser.getContext(), ordering, alignments, interleave,
                               strides);
}

static void printDimensions(AsmPrinter &printer, ArrayRef<int64_t> extents) {
  llvm::interleave(
      extents, printer,
      [&](int64_t extent) {
        if (ShapedType::isDynamic(extent))
          printer << '?';
        else
          printer << extent;
      },
      "x");
}

void MemoryLayoutAttr::print(AsmPrinter &printer) const {
  if (!getDimsOrdering().empty()) {
    printer << " ordering: (";
    llvm::interleaveComma(getDimsOrdering(), printer);
    printer << ')';
  }
  if (!getAlignments().empty()) {
    printer << " alignments: (";
    llvm::interleaveComma(getAlignments(), printer);
    printer << ')';
  }
  if (!getInterleave().empty()) {
    printer << " interleave: (";
    printDimensions(printer, getInterleave());
    printer << ')';
  }
  if (!getStrides().empty()) {
    printer << " strides: (";
    printDimensions(printer, getStrides());
    printer << ')';
  }
}

/// With rank + 1 strides, the strided map of the per-dimension strides
/// (dynamic ones become symbols) at offset 0; otherwise the identity. The
/// ordering does not enter the map.
AffineMap MemoryLayoutAttr::getAffineMap() const {
  size_t rank = getRank();
  if (getStrides().size() == rank + 1)
    return makeStridedLinearLayoutMap(getStrides().drop_front(), 0, getContext());
  return AffineMap::getMultiDimIdentityMap(rank, getContext());
}

/// The ordering is 0, 1, ..., rank - 1 and none of alignments, interleave
/// and strides is present.
bool MemoryLayoutAttr::isIdentity() const {
  size_t rank = getRank();
  for (auto [position, dimension] : llvm::enumerate(getDimsOrdering()))
    if (static_cast<int64_t>(dimension) != static_cast<int64_t>(position))
      return false;
  if (getAlignments().size() == rank || getStrides().size() == rank + 1)
    return false;
  return getInterleave().size() != rank;
}

//===----------------------------------------------------------------------===//
// #exec.sparse_tensor_encoding
//===----------------------------------------------------------------------===//

/// The message added when a parameter of the encoding does not read.
static InFlightDiagnostic emitSparseParameterError(AsmParser &parser,
                                                   StringRef parameter,
                                                   StringRef cppType) {
  return parser.emitError(parser.getCurrentLocation())
         << "failed to parse EXEC_SparseEncoding parameter '" << parameter
         << "' which is to be a `" << cppType << "`";
}

/// Reads `keyword = value,` when `keyword` follows; `parseValue` reads the
/// value and reports its own failure.
static ParseResult parseSparseGroup(AsmParser &parser, StringRef keyword,
                                    function_ref<ParseResult()> parseValue) {
  if (failed(parser.parseOptionalKeyword(keyword)))
    return success();
  if (parser.parseEqual() || parseValue())
    return failure();
  return parser.parseComma();
}

/// Integers separated by commas between square brackets; at least one
/// unless `allowEmpty`.
template <typename IntT>
static ParseResult parseBracketedIntegers(AsmParser &parser, SmallVectorImpl<IntT> &items,
                                          bool allowEmpty) {
  auto parseItem = [&]() -> ParseResult {
    IntT item;
    if (parser.parseInteger(item))
      return failure();
    items.push_back(item);
    return success();
  };
  if (allowEmpty)
    return parser.parseCommaSeparatedList(AsmParser::Delimiter::Square, parseItem);
  if (parser.parseLSquare() || parser.parseCommaSeparatedList(parseItem))
    return failure();
  return parser.parseRSquare();
}

/// `<scheme, [numNonZero = n,] [posWidth = w,] [crdWidth = w,]
/// [blockSize = [...],] denseShape = [...]>`, the groups in this order.
Attribute SparseEncodingAttr::parse(AsmParser &parser, Type) {
  tarsel::CompressionSchemeAttr scheme;
  if (parser.parseLess())
    return {};
  if (parser.parseAttribute(scheme)) {
    emitSparseParameterError(parser, "compressionScheme",
                             "::mlir::tarsel::CompressionSchemeAttr");
    return {};
  }
  if (parser.parseComma())
    return {};

  std::optional<uint64_t> numNonZero;
  unsigned posWidth = 32, crdWidth = 32;
  SmallVector<uint64_t> blockSize;
  SmallVector<int64_t> denseShape;
  auto width = [&](unsigned &value, StringRef parameter) {
    return [&parser, &value, parameter]() -> ParseResult {
      if (parser.parseInteger(value))
        return emitSparseParameterError(parser, parameter, "unsigned");
      return success();
    };
  };
  if (parseSparseGroup(parser, "numNonZero",
                       [&]() -> ParseResult {
                         uint64_t count;
                         OptionalParseResult read = parser.parseOptionalInteger(count);
                         if (!read.has_value())
                           return success();
                         if (failed(*read))
                           return emitSparseParameterError(parser, "numNonZero",
                                                           "std::optional<uint64_t>");
                         numNonZero = count;
                         return success();
                       }) ||
      parseSparseGroup(parser, "posWidth", width(posWidth, "posWidth")) ||
      parseSparseGroup(parser, "crdWidth", width(crdWidth, "crdWidth")) ||
      parseSparseGroup(parser, "blockSize", [&]() -> ParseResult {
        if (parseBracketedIntegers(parser, blockSize, /*allowEmpty=*/false))
          return emitSparseParameterError(parser, "blockSize",
                                          "::llvm::ArrayRef<uint64_t>");
        return success();
      }))
    return {};
  if (parser.parseKeyword("denseShape") || parser.parseEqual())
    return {};
  // An empty dense shape (a rank-0 array) is written `[]` and reads back.
  if (parseBracketedIntegers(parser, denseShape, /*allowEmpty=*/true)) {
    emitSparseParameterError(parser, "denseShape", "::llvm::ArrayRef<int64_t>");
    return {};
  }
  if (parser.parseGreater())
    return {};
  return SparseEncodingAttr::get(parser.getContext(), scheme, denseShape, numNonZero,
                                 posWidth, crdWidth, blockSize);
}

void SparseEncodingAttr::print(AsmPrinter &printer) const {
  printer << '<' << getCompressionScheme() << ',';
  if (getNumNonZero())
    printer << " numNonZero = " << *getNumNonZero() << ',';
  if (getPosWidth() != 32)
    printer << " posWidth = " << getPosWidth() << ',';
  if (getCrdWidth() != 32)
    printer << " crdWidth = " << getCrdWidth() << ',';
  if (!getBlockSize().empty()) {
    printer << " blockSize = [";
    llvm::interleaveComma(getBlockSize(), printer);
    printer << "],";
  }
  printer << " denseShape = [";
  llvm::interleaveComma(getDenseShape(), printer);
  printer << "]>";
}

AffineMap SparseEncodingAttr::getAffineMap() const {
  return AffineMap::getMultiDimIdentityMap(getDenseShape().size(), getContext());
}

bool SparseEncodingAttr::isIdentity() const { return true; }
