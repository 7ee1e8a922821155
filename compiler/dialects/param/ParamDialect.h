//===- ParamDialect.h - the parameter dialect -------------------*- C++ -*-===//
//
// Attributes and types of the parameter dialect: declarations (`param.decl`,
// `param.decl.array`), references (`param.ref`), constants (`param.constant`),
// bindings (`param.bind`) and the types `param.type`, `param.symbol` and
// `param.param_ref`.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_PARAM_PARAMDIALECT_H
#define TARSEL_COMPILER_DIALECTS_PARAM_PARAMDIALECT_H

#include "mlir/IR/BuiltinAttributeInterfaces.h"
#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Dialect.h"
#include "mlir/IR/DialectImplementation.h"

#include "compiler/dialects/param/ParamDialect.h.inc"

#include "compiler/dialects/param/ParamAttrInterfaces.h.inc"

#define GET_ATTRDEF_CLASSES
#include "compiler/dialects/param/ParamAttrs.h.inc"

#define GET_TYPEDEF_CLASSES
#include "compiler/dialects/param/ParamTypes.h.inc"

namespace mlir::param {

/// Reads a parameter expression: an attribute, and when it is a symbol
/// reference an optional `<...>` list of bound entries. A non-empty list
/// gives a `param.bind` of the symbol, none (or `<>`) the constant of the
/// symbol; any other attribute is the result unchanged.
ParseResult parseParamExpression(AsmParser &parser, Attribute &result,
                                 Type expectedType = {});

/// Reads one bound entry: a type (the constant of that type), a typed
/// parameter expression, or an untyped value followed by `:` and a type.
ParseResult parseParamBindEntry(AsmParser &parser, TypedAttr &entry);

/// Short printed form of a binding: `@sym<entries>` when the ref is a
/// symbol, else `<` the full attribute `>`.
void printParamBinding(AsmPrinter &printer, ParamBindAttr bind);

/// Short printed form of one bound entry.
void printParamBindEntry(AsmPrinter &printer, TypedAttr entry);

} // namespace mlir::param

#endif // TARSEL_COMPILER_DIALECTS_PARAM_PARAMDIALECT_H
