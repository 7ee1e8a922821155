//===- ExecOpSupport.h - names, lookups and tests of exec IR ----*- C++ -*-===//
//
// The helpers that the lowering, the execution passes and the ops share:
// per-type kernel names, the names and lookups of a function's companion
// functions (type inference, init, reshape, prepare), the compute stream in
// scope of an op, the branching of single-region ops and the compatibility
// of a view's types.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_EXEC_EXECOPSUPPORT_H
#define TARSEL_COMPILER_DIALECTS_EXEC_EXECOPSUPPORT_H

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/Location.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/IR/Value.h"
#include "mlir/Interfaces/ControlFlowInterfaces.h"

namespace mlir::QUIB::Compiler::Exec {

class FunctionOp;
class IsolatedGroupOp;

/// The prefixes that name a function's or a kernel's companion phases.
inline constexpr char kTypeInferencePrefix = '#';
inline constexpr char kInitPrefix = '$';
inline constexpr char kReshapePrefix = '~';
inline constexpr char kPreparePrefix = '!';

/// "<kernel id of type>.<suffix>", the kernel id being the kind name of the
/// type's program form. A type without a program form is reported at
/// `location` ("Type does not provide kernel id: " and the type) and gives
/// null.
StringAttr kernelNameForType(Location location, Type type, StringRef suffix);

/// `name` behind the prefix of the type-inference, init, reshape or prepare
/// companion: "#name", "$name", "~name", "!name".
StringAttr getTypeInferenceFunctionName(StringAttr name);
StringAttr getInitFunctionName(StringAttr name);
StringAttr getReshapeFunctionName(StringAttr name);
StringAttr getPrepareFunctionName(StringAttr name);

/// The init, reshape or prepare companion of `function` in `symbolTable`;
/// null when there is none or the symbol is not an `exec.function`.
FunctionOp lookupInitFunction(SymbolTable &symbolTable, FunctionOp function);
FunctionOp lookupReshapeFunction(SymbolTable &symbolTable, FunctionOp function);
FunctionOp lookupPrepareFunction(SymbolTable &symbolTable, FunctionOp function);

/// True for the name of an init companion: not empty, beginning with "$".
bool isInitFunctionName(StringRef name);

/// The compute stream a function receives: its second entry-block argument
/// when it has at least two ordinary inputs (inputs before the destination
/// arguments) and that argument is a compute stream; else null.
Value getComputeStreamArgument(FunctionOp function);

/// The first argument of the group's region when it is a compute stream;
/// else null.
Value getComputeStreamOfGroup(IsolatedGroupOp group);

/// The compute stream in scope of `op`: that of the innermost enclosing
/// `exec.isolated_group` when there is one (null when its first argument is
/// not a stream), else that of the innermost enclosing `exec.function`.
Value findComputeStream(Operation *op);

/// The region branching of an op with one region, entered from the op and
/// left back to it: from the op, the region, whose inputs are its entry-block
/// arguments (none when it has no block); from the region, the op, whose
/// inputs are its results.
void getSingleRegionSuccessors(Operation *op, RegionBranchPoint point,
                               SmallVectorImpl<RegionSuccessor> &regions);

/// True when both types are shaped, have one element type and agree on every
/// leading extent that both have and both know. Ranks are not compared.
bool areViewTypesCompatible(Type lhs, Type rhs);

} // namespace mlir::QUIB::Compiler::Exec

#endif // TARSEL_COMPILER_DIALECTS_EXEC_EXECOPSUPPORT_H
