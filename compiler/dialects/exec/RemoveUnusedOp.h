//===- RemoveUnusedOp.h - erasing ops whose results are unused --*- C++ -*-===//
//
// The canonicalization pattern that erases an `exec.alloc` or an
// `exec.undef` nobody reads. It sits in a header because the two ops belong
// to different op families; the anonymous namespace gives each family's
// source its own instance.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_EXEC_REMOVEUNUSEDOP_H
#define TARSEL_COMPILER_DIALECTS_EXEC_REMOVEUNUSEDOP_H

#include "mlir/IR/PatternMatch.h"

namespace mlir::QUIB::Compiler::Exec {
namespace {

/// Erases an OpT none of whose results has a use (an op without results
/// counts as unused).
template <typename OpT> struct RemoveUnusedOp : public OpRewritePattern<OpT> {
  using OpRewritePattern<OpT>::OpRewritePattern;

  LogicalResult matchAndRewrite(OpT op, PatternRewriter &rewriter) const override {
    if (!op->use_empty())
      return failure();
    rewriter.eraseOp(op);
    return success();
  }
};

} // namespace
} // namespace mlir::QUIB::Compiler::Exec

#endif // TARSEL_COMPILER_DIALECTS_EXEC_REMOVEUNUSEDOP_H
