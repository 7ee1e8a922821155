#pragma once
// The pooling kernels "tarsel.max_pool_2d", "tarsel.max_pool_3d",
// "tarsel.sum_pool_2d" and "tarsel.sum_pool_3d": the maximum or the sum of
// each window over the trailing two (H, W) or three (D, H, W) axes of an
// N×C×… array. Windows start at whole multiples of the stride from input
// coordinate 0; there is no padding.
//
// Inputs: 0 the array (rank 4 or 5); 1 kernel_sizes, 2 strides, 3
// dilation, uint32 arrays of at least 2 (3) entries, known at type
// inference; max ops only: 4 ceil_mode, a bool array. Every refusal is a
// KernelError of the op's name, made before anything is written.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"
#include "TarselRuntime/Kernels/Pool/PoolLoops.h"

#include <cstdint>
#include <optional>

namespace TarselRuntime::Pool {

inline constexpr const char *maxPool2DKernelName = "tarsel.max_pool_2d";
inline constexpr const char *maxPool3DKernelName = "tarsel.max_pool_3d";
inline constexpr const char *sumPool2DKernelName = "tarsel.sum_pool_2d";
inline constexpr const char *sumPool3DKernelName = "tarsel.sum_pool_3d";

/// The four ops' type inference or value inference by op name.
std::optional<Callable> resolvePoolingKernel(const Kernel::ResolutionContext &context);

/// The output extent of one pooled axis from input extent X, kernel size K,
/// stride S and dilation D: with q = X − D·(K − 1) − 1, ⌊q / S⌋ + 1 (or
/// ⌈q / S⌉ + 1 with `ceilMode`) for the max ops, q / S + 1 truncated
/// toward zero for the sum ops.
int64_t pooledExtent(bool maxOp, bool ceilMode, int64_t x, int64_t k, int64_t s, int64_t d);

// Type inference gives output 0 the dense array type [N, C, O…] of the
// input's scalar type and refuses, in order: the input count ("Expected <k>
// inputs, but got <n>."), "Expected input tensor at index 0", an input of
// another rank, "kernel_sizes must be available", "strides must be
// available", "Stride values must be positive", "dilation must be
// available", "Dilation values must be positive", "ceil_mode must be
// available" (max ops), and "Invalid parameters produce non-positive
// output dimensions" for an extent below 1 (max_pool_2d) or below 0 (the
// others). Value inference refuses the counts, the operands' forms, a
// stride or dilation below 1 and an element type without a loop
// (unsupportedType).

} // namespace TarselRuntime::Pool
