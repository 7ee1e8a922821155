//===- TarselXDialect.cpp - the hardware-constraint dialect ---------------===//

#include "compiler/dialects/tarselx/TarselXDialect.h"

#include "compiler/dialects/OpList.h"

#include "mlir/IR/DialectRegistry.h"
#include "mlir/Transforms/InliningUtils.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::QUIB::Compiler::TarselX;

#include "compiler/dialects/tarselx/TarselXDialect.cpp.inc"
#include "compiler/dialects/tarselx/TarselXEnums.cpp.inc"

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/tarselx/TarselXTypes.cpp.inc"

namespace {

using op_list::OpList;

// The registration order of the ops, checked against the generated classes.
using TarselXOps = decltype(op_list::withoutVoid(OpList<
#define TARSELX_OP(Class, Name) Class,
#include "compiler/dialects/tarselx/TarselXOps.def"
                                                 void>{}));
using GeneratedOps = OpList<
#define GET_OP_LIST
#include "compiler/dialects/tarselx/TarselXOps.cpp.inc"
    >;
static_assert(op_list::isOrderingOf(TarselXOps{}, GeneratedOps{}),
              "TarselXOps.def must list every op of TarselXOps.td once");

/// Any op of the dialect may be inlined; calls and regions keep MLIR's
/// default answer (no).
struct TarselXInlinerInterface : DialectInlinerInterface {
  using DialectInlinerInterface::DialectInlinerInterface;
  bool isLegalToInline(Operation *, Region *, bool, IRMapping &) const final { return true; }
};

} // namespace

void TarselXDialect::initialize() {
  []<typename... Ops>(TarselXDialect *dialect, OpList<Ops...>) {
    dialect->addOperations<Ops...>();
  }(this, TarselXOps{});
  registerTypes();
  registerAttributes();
  addInterfaces<TarselXInlinerInterface>();
}

void TarselXDialect::registerTypes() {
  addTypes<
#define GET_TYPEDEF_LIST
#include "compiler/dialects/tarselx/TarselXTypes.cpp.inc"
      >();
}

Operation *TarselXDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                               Location location) {
  auto typed = dyn_cast<TypedAttr>(value);
  if (!typed || typed.getType() != type)
    return nullptr;
  return tarsel::ConstantOp::create(builder, location, type, typed);
}

void mlir::QUIB::Compiler::TarselX::registerTarselXDialect(DialectRegistry &registry) {
  registry.insert<TarselXDialect>();
}
