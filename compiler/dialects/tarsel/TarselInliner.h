//===- TarselInliner.h - the model dialect's inliner ------------*- C++ -*-===//
//
// The interface through which MLIR's inliner asks the model dialect whether a
// `tarsel.invoke` may be replaced by the body of its callee, and how the
// inlined body is wired into the caller.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TARSELINLINER_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TARSELINLINER_H

#include "mlir/IR/DialectInterface.h"

#include <memory>

namespace mlir::tarsel {

/// The dialect's inliner interface, for `dialect` to own.
std::unique_ptr<DialectInterface> createTarselInlinerInterface(Dialect *dialect);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TARSELINLINER_H
