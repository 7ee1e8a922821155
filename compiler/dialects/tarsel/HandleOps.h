//===- HandleOps.h - declarations of the handle and token ops ---*- C++ -*-===//
//
// The handle behind a token, which the handle ops' checks and the passes
// that order state accesses share. The family's op classes themselves are
// declared with every other op through TarselDialect.h.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_HANDLEOPS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_HANDLEOPS_H

#include "mlir/IR/Value.h"

namespace mlir::tarsel {

/// The handle whose state `token` represents: operand 0 of the
/// `tarsel.read_handle` or `tarsel.write_handle` that produced it; null for a
/// token of any other producer or a block argument.
Value getHandleOfTokenProducer(Value token);

/// True unless `token` represents the state of a handle other than `handle`.
bool tokenMayFollowAccessOf(Value token, Value handle);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_HANDLEOPS_H
