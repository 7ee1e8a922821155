//===- TarselDialect.cpp - the model dialect ------------------------------===//

#include "compiler/dialects/tarsel/TarselDialect.h"

#include "compiler/dialects/tarsel/StructuralHashing.h"
#include "compiler/dialects/tarsel/TarselRegistration.h"
#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/Bytecode/BytecodeImplementation.h"
#include "mlir/IR/DialectRegistry.h"

#include <type_traits>

using namespace mlir;
using namespace mlir::tarsel;

#include "compiler/dialects/tarsel/TarselDialect.cpp.inc"

#include "compiler/dialects/tarsel/TarselOpInterfaces.cpp.inc"

#define GET_OP_CLASSES
#include "compiler/dialects/tarsel/TarselOps.cpp.inc"

namespace {

template <typename... Ops>
struct OpList {};

template <typename... Lhs, typename... Rhs>
constexpr OpList<Lhs..., Rhs...> operator+(OpList<Lhs...>, OpList<Rhs...>) {
  return {};
}

/// The given list without its `void` entries.
template <typename... Ops>
constexpr auto withoutVoid(OpList<Ops...>) {
  return (OpList<>{} + ... +
          std::conditional_t<std::is_void_v<Ops>, OpList<>, OpList<Ops>>{});
}

/// The ops of the dialect in registration order: registration and the
/// interface promise both walk this list. The generated op list is sorted by
/// record name, so the order is kept in TarselOps.def; each op class appears
/// once. (The `void` closes the comma-separated expansion.)
using TarselOps = decltype(withoutVoid(OpList<
#define TARSEL_OP(Class) Class,
#include "compiler/dialects/tarsel/TarselOps.def"
    void>{}));

using GeneratedOps = OpList<
#define GET_OP_LIST
#include "compiler/dialects/tarsel/TarselOps.cpp.inc"
    >;

template <typename Op, typename... Ops>
constexpr unsigned countIn(OpList<Ops...>) {
  return (0u + ... + (std::is_same_v<Op, Ops> ? 1u : 0u));
}

/// True when `Ordered` holds exactly the generated ops, each once.
template <typename... Ordered, typename... Generated>
constexpr bool isOrderingOf(OpList<Ordered...> ordered,
                            OpList<Generated...> generated) {
  return sizeof...(Ordered) == sizeof...(Generated) &&
         (true && ... && (countIn<Generated>(ordered) == 1u)) &&
         (true && ... && (countIn<Ordered>(generated) == 1u));
}

static_assert(isOrderingOf(TarselOps{}, GeneratedOps{}),
              "every op of TarselOps.td must appear once in TarselOps");

constexpr llvm::StringLiteral kEnumeratedShapes = "tarsel.enumerated_shapes";

/// Bytecode of the dialect's attributes and types. Only typed resources have
/// an encoding of their own: written as text, their handle would not reach
/// the writer's resource section and the blob would be lost. Every other kind
/// is written in its textual form.
struct TarselBytecodeInterface : public BytecodeDialectInterface {
  enum AttributeCode : uint64_t { kTypedResource = 0 };

  explicit TarselBytecodeInterface(Dialect *dialect)
      : BytecodeDialectInterface(dialect) {}

  Attribute readAttribute(DialectBytecodeReader &reader) const override {
    uint64_t code;
    if (failed(reader.readVarInt(code)))
      return {};
    if (code != kTypedResource) {
      reader.emitError() << "unknown tarsel attribute code: " << code;
      return {};
    }
    Type type;
    if (failed(reader.readType(type)))
      return {};
    FailureOr<TypedResourceHandle> handle =
        reader.readResourceHandle<TypedResourceHandle>();
    if (failed(handle))
      return {};
    return TypedResourceAttr::get(reader.getContext(), type, *handle);
  }

  LogicalResult writeAttribute(Attribute attr,
                               DialectBytecodeWriter &writer) const override {
    auto resource = dyn_cast<TypedResourceAttr>(attr);
    if (!resource)
      return failure();
    writer.writeVarInt(kTypedResource);
    writer.writeType(resource.getType());
    writer.writeResourceHandle(resource.getRawHandle());
    return success();
  }
};

} // namespace

void TarselDialect::initialize() {
  registerOperations();
  addInterfaces<TarselBytecodeInterface>();
  registerAttributes();
  registerTypes();
  registerHashableModels(getContext());
  registerPromisedInterfaces();
}

void TarselDialect::registerOperations() {
  []<typename... Ops>(TarselDialect *dialect, OpList<Ops...>) {
    dialect->addOperations<Ops...>();
  }(this, TarselOps{});
}

void TarselDialect::registerPromisedInterfaces() {
  // The intent models of the ops are attached later as external models.
  []<typename... Ops>(TarselDialect *dialect, OpList<Ops...>) {
    dialect->declarePromisedInterfaces<udml::IntentProviderOpInterface, Ops...>();
  }(this, TarselOps{});
}

LogicalResult TarselDialect::verifyRegionArgAttribute(Operation *op,
                                                      unsigned /*regionIndex*/,
                                                      unsigned argIndex,
                                                      NamedAttribute attribute) {
  if (attribute.getName() != kEnumeratedShapes)
    return success();
  auto shapes = dyn_cast<DictionaryAttr>(attribute.getValue());
  if (!shapes)
    return op->emitError() << "Named attribute " << kEnumeratedShapes
                           << " must contain a DictonaryAttr.";
  for (NamedAttribute entry : shapes) {
    auto prefix = [&]() {
      InFlightDiagnostic diag = op->emitError();
      diag << kEnumeratedShapes << " key '" << entry.getName().getValue()
           << "' on argument #" << argIndex;
      return diag;
    };
    auto sizes = dyn_cast<ArrayAttr>(entry.getValue());
    if (!sizes)
      return prefix() << " must be an array of integers";
    for (Attribute element : sizes) {
      auto size = dyn_cast<IntegerAttr>(element);
      if (!size)
        return prefix() << " must be an array of integers";
      if (size.getValue().sextOrTrunc(64).isNegative())
        return prefix() << " must contain non-negative integers";
    }
  }
  return success();
}

void mlir::tarsel::registerTarselModelDialect(DialectRegistry &registry) {
  registry.insert<param::ParamDialect, TarselDialect>();
}
