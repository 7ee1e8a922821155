//===- WindowChecks.h - window operands of pooling and convolution -*- C++
//-*-===//
//
// What the pooling and convolution ops share about their window operands
// (kernel sizes, strides, dilation, padding): the element-count check of a
// statically shaped operand, the reading of a constant one, and the size of
// a window's output along one dimension.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_WINDOWCHECKS_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_WINDOWCHECKS_H

#include "mlir/IR/Operation.h"
#include "mlir/IR/Value.h"
#include "llvm/ADT/SmallVector.h"

#include <cstdint>
#include <optional>

namespace mlir::tarsel {

/// Fails with "expect <count> elements in <name>" when `operand`'s type is a
/// static tensor type other than a rank-1 tensor of `count` elements.
LogicalResult verifyWindowOperandCount(Operation *op, Value operand,
                                       unsigned count, StringRef name);

/// The values of a constant window operand, read as 32-bit signed integers;
/// none when it is not an integer constant.
std::optional<SmallVector<int32_t, 12>> readWindowValues(Value operand);

/// Fails with "<message>" when a constant `operand` has a value below 1
/// among its first `count`, or fewer than `count` values. Other producers
/// pass.
LogicalResult verifyPositiveWindowValues(Operation *op, Value operand,
                                         unsigned count, StringRef message);

/// The number of positions of a window of `kernel` elements spaced
/// `dilation` apart, moved by `stride` over `size` elements without padding:
/// floor((size - dilation * (kernel - 1) - 1) / stride + 1), computed in
/// double precision. None when it is not a positive size.
std::optional<int64_t> computeConvOutputSize(int64_t size, int64_t kernel,
                                             int64_t stride, int64_t dilation);

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_WINDOWCHECKS_H
