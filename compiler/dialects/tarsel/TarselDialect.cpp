//===- TarselDialect.cpp - the model dialect ------------------------------===//

#include "compiler/dialects/tarsel/TarselDialect.h"

#include "compiler/dialects/OpList.h"

#include "compiler/dialects/tarsel/StructuralHashing.h"
#include "compiler/dialects/tarsel/TarselInliner.h"
#include "compiler/dialects/tarsel/TarselRegistration.h"
#include "compiler/dialects/tarsel/TarselRegistrationTable.h"
#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/Bytecode/BytecodeImplementation.h"
#include "mlir/IR/DialectRegistry.h"

#include <cstddef>
#include <iterator>
#include <string_view>
#include <type_traits>

using namespace mlir;
using namespace mlir::tarsel;

#include "compiler/dialects/tarsel/TarselDialect.cpp.inc"

#include "compiler/dialects/tarsel/TarselOpInterfaces.cpp.inc"

// The op classes are defined per family, each in a source of its own (see
// compiler/dialects/OpFamilies.cmake); only their declarations are used here.

namespace {

using op_list::OpList;
using op_list::withoutVoid;

/// The ops of the dialect in registration order: registration and the
/// interface promise both walk this list. The generated op list is sorted by
/// record name, so the order is kept in TarselOps.def, which follows the
/// registration table (TarselRegistrationTable.h); each op class appears
/// once. (The `void` closes the comma-separated expansion.)
using TarselOps = decltype(withoutVoid(OpList<
#define TARSEL_OP(Class) Class,
#include "compiler/dialects/tarsel/TarselOps.def"
    void>{}));

/// Every op class generated from the op families.
using GeneratedOps = decltype(withoutVoid(OpList<
#include "compiler/dialects/tarsel/TarselOpList.inc"
    void>{}));

/// True when every op of the list is in the registration table and the list
/// follows the table's order.
template <typename... Ops>
constexpr bool followsRegistrationTable(OpList<Ops...>) {
  constexpr std::size_t end = std::size(kRegistrationTable);
  const std::size_t positions[] = {
      registrationIndex(std::string_view(Ops::getOperationName().data(),
                                         Ops::getOperationName().size()))...,
      end};
  for (std::size_t i = 0; i + 1 < std::size(positions); ++i) {
    if (positions[i] == end)
      return false;
    if (i > 0 && positions[i - 1] >= positions[i])
      return false;
  }
  return true;
}

static_assert(op_list::isOrderingOf(TarselOps{}, GeneratedOps{}),
              "every op of the op families must appear once in TarselOps.def");
static_assert(followsRegistrationTable(TarselOps{}),
              "TarselOps.def must list the ops in the order of the registration "
              "table (TarselRegistrationTable.h), and every op must be in it");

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
  addInterface(createTarselInlinerInterface(this));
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
