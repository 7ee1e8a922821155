//===- ZulkDialect.cpp - the program dialect ------------------------------===//

#include "compiler/dialects/zulk/ZulkDialect.h"

#include "compiler/dialects/OpList.h"
#include "compiler/dialects/serializable/SerializableInterfaces.h"
#include "compiler/dialects/zulk/SerializableModels.h"
#include "compiler/dialects/zulk/ZulkRegistration.h"

#include "mlir/IR/DialectImplementation.h"
#include "mlir/IR/DialectRegistry.h"
#include "llvm/ADT/TypeSwitch.h"

#include <type_traits>

using namespace mlir;
using namespace mlir::zulk;

#include "compiler/dialects/zulk/ZulkDialect.cpp.inc"
#include "compiler/dialects/zulk/ZulkEnums.cpp.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/zulk/ZulkAttrs.cpp.inc"

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/zulk/ZulkTypes.cpp.inc"

namespace {

using op_list::OpList;
using op_list::withoutVoid;

/// The ops of the dialect in registration order, from ZulkOps.def.
using ZulkOps = decltype(withoutVoid(OpList<
#define ZULK_OP(Class) Class,
#include "compiler/dialects/zulk/ZulkOps.def"
    void>{}));

/// Every op class generated from the op families, sorted by class name.
using GeneratedOps = decltype(withoutVoid(OpList<
#include "compiler/dialects/zulk/ZulkOpList.inc"
    void>{}));

static_assert(op_list::isOrderingOf(ZulkOps{}, GeneratedOps{}),
              "ZulkOps.def must list every op of the op families once");

/// The program form of `!zulk.type` is the type itself; its kind name is
/// its `name`.
struct OperandTypeSerializableModel
    : QUIB::Compiler::ZULK::ZULKSerializableType::ExternalModel<
          OperandTypeSerializableModel, OperandType> {
  Type toZULKSerializableType(Type type) const { return type; }
  StringRef getKernelId(Type type) const {
    return cast<OperandType>(type).getName();
  }
};

} // namespace

void ZULKDialect::initialize() {
  []<typename... Ops>(ZULKDialect *dialect, OpList<Ops...>) {
    dialect->addOperations<Ops...>();
  }(this, ZulkOps{});
  addTypes<
#define GET_TYPEDEF_LIST
#include "compiler/dialects/zulk/ZulkTypes.cpp.inc"
      >();
  addAttributes<
#define GET_ATTRDEF_LIST
#include "compiler/dialects/zulk/ZulkAttrs.cpp.inc"
      >();
}

void mlir::zulk::registerZulkDialect(DialectRegistry &registry) {
  registry.insert<ZULKDialect>();
  registry.addExtension(+[](MLIRContext *context, ZULKDialect *) {
    OperandType::attachInterface<OperandTypeSerializableModel>(*context);
  });
  registerZULKSerializableModels(registry);
}
