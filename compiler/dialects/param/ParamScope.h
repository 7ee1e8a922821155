//===- ParamScope.h - parameter scopes and bindings -------------*- C++ -*-===//
//
// The op side of the parameter dialect: the scope interface that parametric
// ops implement, the check of a use's bindings against the declarations, the
// substitution of bound values into a parametric op, and the shared header
// parser and printer of parametric ops.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_PARAM_PARAMSCOPE_H
#define TARSEL_COMPILER_DIALECTS_PARAM_PARAMSCOPE_H

#include "compiler/dialects/param/ParamDialect.h"

#include "mlir/IR/OpImplementation.h"
#include "mlir/IR/SymbolTable.h"
#include "mlir/Interfaces/FunctionInterfaces.h"
#include "llvm/ADT/StringMap.h"

namespace mlir::param {

/// Name of a declared parameter -> the value bound to it. A null value
/// counts as unbound.
using ParamBindings = llvm::StringMap<Attribute>;

/// A `param.bind` met while substituting, with the location of the op that
/// holds it.
struct ParamBindingUse {
  Location loc;
  ParamBindAttr bind;
};

class ParamScopeOpInterface;

/// Declarations visible in `op`: every enclosing scope's, outermost first,
/// then the op's own.
SmallVector<ParamDeclAttr> collectVisibleParamDecls(Operation *op);

/// Substitutes `bindings` into the scope and drops the bound declarations.
LogicalResult applyParamBindingsToScope(ParamScopeOpInterface scope,
                                        const ParamBindings &bindings,
                                        SmallVectorImpl<ParamBindingUse> &uses);

/// Keeps, in order, the scope's own declarations whose names `bindings`
/// does not bind.
void eraseBoundParamDecls(ParamScopeOpInterface scope, const ParamBindings &bindings);

/// `<name: type [= value], ...>`; nothing for an empty list.
void printParamDeclList(OpAsmPrinter &printer, ArrayRef<ParamDeclAttr> decls);

/// Reads an optional `<...>` declaration list and always adds `param_decls`
/// to the state.
ParseResult parseParamDeclList(OpAsmParser &parser, OperationState &state);

} // namespace mlir::param

#include "compiler/dialects/param/ParamOpInterfaces.h.inc"

namespace mlir::param {

/// Checks a use's bindings against the declarations of the parametric op it
/// refers to, position by position, and hands `type` with the bound values
/// substituted to `continuation`. Errors go to `useLoc` with a note at
/// `opLoc`. The lengths of the two lists are not compared here; callers do.
LogicalResult
checkParamBindings(Location opLoc, Location useLoc, ArrayRef<ParamDeclAttr> decls,
                   ArrayRef<TypedAttr> binds, Type type,
                   function_ref<LogicalResult(Type)> continuation);

/// Applies `bindings` to `op` and everything nested in it (nested parameter
/// scopes are erased, not visited) and appends the `param.bind` attributes
/// that remain to `uses`.
LogicalResult substituteParamBindings(Operation *op, ParamScopeOpInterface scope,
                                      const ParamBindings &bindings,
                                      SmallVectorImpl<ParamBindingUse> &uses);

using ParamDeclParser = function_ref<ParseResult(OpAsmParser &, OperationState &)>;

/// Header printer and parser of function-like parametric ops: symbol name,
/// declarations, signature, `attributes` dictionary and optional body.
void printParametricFunctionOp(FunctionOpInterface op,
                               ArrayRef<StringRef> elidedAttrs,
                               OpAsmPrinter &printer);
ParseResult parseParametricFunctionOp(OpAsmParser &parser, OperationState &state,
                                      ParamDeclParser parseDecls);

/// The same pair for container parametric ops (one single-block region).
void printParametricScopeOp(SymbolOpInterface op, ArrayRef<StringRef> elidedAttrs,
                            OpAsmPrinter &printer);
ParseResult parseParametricScopeOp(OpAsmParser &parser, OperationState &state,
                                   ParamDeclParser parseDecls);

/// The symbol a call's callee names: a binding's reference or a constant's
/// value, when that is a symbol reference; null otherwise.
SymbolRefAttr getCalleeSymbol(Attribute callee);

/// The textual form shared by calls with a parametric callee:
/// `callee(operands) {attrs} : (types {dicts}) -> (types {dicts})`. The callee
/// is a `param.bind` in angle brackets or a parameter expression; the
/// dictionary is checked with the op's inherent-attribute verification.
ParseResult parseParametricCallOp(OpAsmParser &parser, OperationState &state,
                                  StringAttr calleeName, StringAttr argAttrsName,
                                  StringAttr resAttrsName);
/// Prints that form; `elidedAttrs` are left out of the dictionary besides
/// the callee and the argument and result dictionaries.
void printParametricCallOp(Operation *op, TypedAttr callee, ArrayAttr argAttrs,
                           ArrayAttr resAttrs, ArrayRef<StringRef> elidedAttrs,
                           OpAsmPrinter &printer);

} // namespace mlir::param

#endif // TARSEL_COMPILER_DIALECTS_PARAM_PARAMSCOPE_H
