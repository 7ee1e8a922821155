//===- ExecTypes.cpp - types of the execution dialect ---------------------===//

#include "compiler/dialects/exec/ExecDialectBase.h"

#include "mlir/IR/DialectImplementation.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

namespace mlir::QUIB::Compiler::Exec::detail {

/// A context is identified by its name; its slot types are a body that is
/// set after the type is made and shared by every holder of the type.
struct ContextTypeStorage : public TypeStorage {
  using KeyTy = StringRef;

  explicit ContextTypeStorage(StringRef name) : name(name) {}

  bool operator==(const KeyTy &key) const { return key == name; }
  static llvm::hash_code hashKey(const KeyTy &key) { return llvm::hash_value(key); }

  static ContextTypeStorage *construct(TypeStorageAllocator &allocator,
                                       const KeyTy &key) {
    return new (allocator.allocate<ContextTypeStorage>())
        ContextTypeStorage(allocator.copyInto(key));
  }

  /// Replaces the body; the unnamed context has none.
  LogicalResult mutate(TypeStorageAllocator &allocator, ArrayRef<Type> newTypes) {
    if (name.empty())
      return failure();
    types = allocator.copyInto(newTypes);
    return success();
  }

  StringRef name;
  ArrayRef<Type> types;
};

} // namespace mlir::QUIB::Compiler::Exec::detail

/// Reads `dims x ... x element`: a dimension list with an `x` after each
/// dimension (`?` for a dynamic one), then the element type.
static ParseResult parseDenseShape(AsmParser &parser, SmallVector<int64_t> &shape,
                                   Type &elementType) {
  if (parser.parseDimensionList(shape, /*allowDynamic=*/true, /*withTrailingX=*/true))
    return failure();
  return parser.parseType(elementType);
}

static void printDenseShape(AsmPrinter &printer, ArrayRef<int64_t> shape,
                            Type elementType) {
  for (int64_t extent : shape) {
    if (ShapedType::isDynamic(extent))
      printer << '?';
    else
      printer << extent;
    printer << 'x';
  }
  printer << elementType;
}

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/exec/ExecTypes.cpp.inc"

#include "compiler/dialects/exec/ExecTypeInterfaces.cpp.inc"

void ExecDialect::registerTypes() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "compiler/dialects/exec/ExecTypes.cpp.inc"
      >();
}

//===----------------------------------------------------------------------===//
// !exec.context
//===----------------------------------------------------------------------===//

ContextType ContextType::get(MLIRContext *context, StringRef name,
                             ArrayRef<Type> types) {
  ContextType type = Base::get(context, name);
  // The unnamed context keeps its empty body.
  (void)type.setTypes(types);
  return type;
}

StringRef ContextType::getName() const { return getImpl()->name; }

ArrayRef<Type> ContextType::getTypes() const { return getImpl()->types; }

LogicalResult ContextType::setTypes(ArrayRef<Type> types) {
  return Base::mutate(types);
}

/// `<>` (the unnamed context), `<"name">` or `<"name", slot types>`. Reading
/// a module must not change the modules already read into the same context:
/// a bare name keeps the context's body, and a list is taken only when the
/// body is empty or the same.
Type ContextType::parse(AsmParser &parser) {
  MLIRContext *context = parser.getContext();
  SMLoc start = parser.getCurrentLocation();
  if (parser.parseLess())
    return {};
  if (succeeded(parser.parseOptionalGreater()))
    return ContextType::get(context);
  std::string name;
  if (parser.parseString(&name)) {
    parser.emitError(parser.getCurrentLocation(),
                     "failed to parse Exec_ContextType parameter 'name' which is to "
                     "be a `::llvm::StringRef`");
    return {};
  }
  SmallVector<Type> types;
  bool hasTypes = succeeded(parser.parseOptionalComma());
  if (hasTypes && parser.parseTypeList(types)) {
    parser.emitError(parser.getCurrentLocation(),
                     "failed to parse Exec_ContextType parameter 'types' which is to "
                     "be a `::llvm::ArrayRef<mlir::Type>`");
    return {};
  }
  if (parser.parseGreater())
    return {};
  ContextType type = ContextType::get(context, name);
  if (!hasTypes)
    return type;
  if (name.empty()) {
    parser.emitError(start, "the unnamed context has no slot types");
    return {};
  }
  ArrayRef<Type> body = type.getTypes();
  if (body.empty()) {
    (void)type.setTypes(types);
    return type;
  }
  if (body != ArrayRef<Type>(types)) {
    InFlightDiagnostic diag = parser.emitError(start);
    diag << "context \"" << name << "\" already has the slot types (";
    llvm::interleaveComma(body, diag);
    diag << "), not (";
    llvm::interleaveComma(types, diag);
    diag << ")";
    return {};
  }
  return type;
}

/// A context whose slot types name the context itself prints that inner
/// occurrence by its name alone, which reads back to the same type.
void ContextType::print(AsmPrinter &printer) const {
  printer << '<';
  if (!getName().empty()) {
    printer.printString(getName());
    FailureOr<AsmPrinter::CyclicPrintReset> outermost = printer.tryStartCyclicPrint(*this);
    if (succeeded(outermost) && !getTypes().empty()) {
      printer << ", ";
      llvm::interleaveComma(getTypes(), printer);
    }
  }
  printer << '>';
}

//===----------------------------------------------------------------------===//
// !exec.task
//===----------------------------------------------------------------------===//

/// `<>` or `<types>`.
Type TaskType::parse(AsmParser &parser) {
  if (parser.parseLess())
    return {};
  SmallVector<Type> types;
  if (failed(parser.parseOptionalGreater())) {
    if (parser.parseTypeList(types)) {
      parser.emitError(parser.getCurrentLocation(),
                       "failed to parse Exec_TaskType parameter 'result_types' which "
                       "is to be a `::llvm::ArrayRef<::mlir::Type>`");
      return {};
    }
    if (parser.parseGreater())
      return {};
  }
  return TaskType::get(parser.getContext(), types);
}

void TaskType::print(AsmPrinter &printer) const {
  printer << '<';
  llvm::interleaveComma(getResultTypes(), printer);
  printer << '>';
}

//===----------------------------------------------------------------------===//
// !exec.async.memref
//===----------------------------------------------------------------------===//

/// True for the layout a memref has when none is given.
static bool isDefaultLayout(MemRefLayoutAttrInterface layout) {
  auto map = dyn_cast_or_null<AffineMapAttr>(layout);
  return !layout || (map && map.getValue().isIdentity());
}

/// `<dims x element>`, then optionally `, layout` and `, memory space`; an
/// attribute that is no memref layout is the memory space.
Type AsyncMemRefType::parse(AsmParser &parser) {
  SmallVector<int64_t> shape;
  Type elementType;
  if (parser.parseLess() || parseDenseShape(parser, shape, elementType))
    return {};
  MemRefLayoutAttrInterface layout;
  Attribute memorySpace;
  if (succeeded(parser.parseOptionalComma())) {
    Attribute attribute;
    if (parser.parseAttribute(attribute))
      return {};
    layout = dyn_cast<MemRefLayoutAttrInterface>(attribute);
    if (!layout)
      memorySpace = attribute;
    else if (succeeded(parser.parseOptionalComma()) && parser.parseAttribute(memorySpace))
      return {};
  }
  if (parser.parseGreater())
    return {};
  if (isDefaultLayout(layout))
    layout = {};
  return AsyncMemRefType::get(parser.getContext(), shape, elementType, layout,
                              memorySpace);
}

/// The layout is written unless it is the default one: a layout that only
/// says it maps like the identity (a sparse encoding, an ordering) still
/// carries information that must read back.
void AsyncMemRefType::print(AsmPrinter &printer) const {
  printer << '<';
  printDenseShape(printer, getShape(), getElementType());
  if (!isDefaultLayout(getLayout()))
    printer << ", " << getLayout();
  if (getMemorySpace())
    printer << ", " << getMemorySpace();
  printer << '>';
}

ShapedType AsyncMemRefType::cloneWith(std::optional<ArrayRef<int64_t>> shape,
                                      Type elementType) const {
  return AsyncMemRefType::get(getContext(), shape.value_or(getShape()), elementType,
                              getLayout(), getMemorySpace());
}

bool AsyncMemRefType::hasRank() const { return true; }

/// The memref of the same shape, element type, layout and memory space;
/// null when those make no memref.
Type AsyncMemRefType::getAwaitedType() const {
  if (!MemRefType::isValidElementType(getElementType()) ||
      llvm::any_of(getShape(), [](int64_t extent) {
        return extent < 0 && !ShapedType::isDynamic(extent);
      }))
    return {};
  return MemRefType::get(getShape(), getElementType(), getLayout(), getMemorySpace());
}

//===----------------------------------------------------------------------===//
// Awaited types
//===----------------------------------------------------------------------===//

Type AsyncFutureType::getAwaitedType() const { return getWrappedType(); }

Type TaskResultType::getAwaitedType() const { return getWrappedType(); }

//===----------------------------------------------------------------------===//
// !exec.sparse_with_bitmask
//===----------------------------------------------------------------------===//

/// The memory space of a memref without one.
static constexpr StringLiteral kHeapMemorySpace = "Heap";

LogicalResult SparseWithBitmaskType::verify(function_ref<InFlightDiagnostic()> emitError,
                                            ArrayRef<int64_t> shape, Type elementType,
                                            MemRefType values, MemRefType bitmask) {
  if (values.getRank() != 1)
    return emitError() << "value memref must be rank 1, but got rank " << values.getRank();
  if (values.getElementType() != elementType)
    return emitError() << "value memref element type (" << values.getElementType()
                       << ") must match dense element type (" << elementType << ")";
  if (!bitmask.getElementType().isUnsignedInteger(1))
    return emitError() << "bitmask memref element type must be ui1, but got "
                       << bitmask.getElementType();
  if (bitmask.getShape() != shape)
    return emitError() << "bitmask shape must match dense shape";

  Attribute valuesSpace = values.getMemorySpace();
  Attribute bitmaskSpace = bitmask.getMemorySpace();
  if (valuesSpace && !isa<StringAttr>(valuesSpace))
    return emitError() << "memory-space attribute for \"values\" memref should be a StringAttr";
  if (!valuesSpace && !bitmaskSpace)
    return success();
  if (!bitmaskSpace) {
    if (cast<StringAttr>(valuesSpace).getValue() != kHeapMemorySpace)
      return emitError() << "value memref must have \"memory-space\" attribute set to "
                            "\"Heap\" when bitmask is on \"Heap\"";
    return success();
  }
  if (!isa<StringAttr>(bitmaskSpace))
    return emitError() << "memory-space attribute for \"bitmask\" memref should be a StringAttr";
  if (valuesSpace) {
    if (valuesSpace != bitmaskSpace)
      return emitError() << "value memref and bitmask memref must have same value for "
                            "\"memory-space\" attribute";
    return success();
  }
  if (cast<StringAttr>(bitmaskSpace).getValue() != kHeapMemorySpace)
    return emitError() << "bitmask memref must have \"memory-space\" attribute set to "
                          "\"Heap\" when value is on \"Heap\"";
  return success();
}
