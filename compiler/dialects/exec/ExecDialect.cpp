//===- ExecDialect.cpp - the execution dialect ----------------------------===//

#include "compiler/dialects/exec/ExecDialect.h"

#include "compiler/dialects/OpList.h"

#include "compiler/dialects/exec/ExecRegistration.h"

#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/OpImplementation.h"

#include <type_traits>

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

#include "compiler/dialects/exec/ExecDialect.cpp.inc"

// The op classes are defined per family, each in a source of its own (see
// compiler/dialects/OpFamilies.cmake); only their declarations are used here.

namespace {

using op_list::OpList;
using op_list::withoutVoid;

/// The ops of the dialect in registration order, from ExecOps.def. (The
/// `void` closes the comma-separated expansion.)
using ExecOps = decltype(withoutVoid(OpList<
#define EXEC_OP(Class) Class,
#include "compiler/dialects/exec/ExecOps.def"
    void>{}));

/// Every op class generated from the op families, sorted by class name.
using GeneratedOps = decltype(withoutVoid(OpList<
#include "compiler/dialects/exec/ExecOpList.inc"
    void>{}));

static_assert(std::is_same_v<ExecOps, GeneratedOps>,
              "ExecOps.def must list every op of the op families once, in "
              "alphabetical order of the class names");

/// Type aliases: a context with a name and slot types is written once, at
/// the top of the module, as `!<name>_context`.
struct ExecOpAsmInterface : public OpAsmDialectInterface {
  using OpAsmDialectInterface::OpAsmDialectInterface;

  AliasResult getAlias(Type type, raw_ostream &os) const override {
    auto context = dyn_cast<ContextType>(type);
    if (!context || context.getName().empty() || context.getTypes().empty())
      return AliasResult::NoAlias;
    os << context.getName() << "_context";
    return AliasResult::OverridableAlias;
  }
};

} // namespace

void ExecDialect::initialize() {
  registerOperations();
  registerTypes();
  registerAttributes();
  addInterfaces<ExecOpAsmInterface>();
}

void ExecDialect::registerOperations() {
  []<typename... Ops>(ExecDialect *dialect, OpList<Ops...>) {
    dialect->addOperations<Ops...>();
  }(this, ExecOps{});
}

void mlir::QUIB::Compiler::Exec::registerExecDialect(DialectRegistry &registry) {
  registry.insert<ExecDialect>();
}
