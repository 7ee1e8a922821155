#include "TarselRuntime/Kernels/BuiltinKernelTable.h"

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernels/Arrays/ImageKernels.h"
#include "TarselRuntime/Kernels/Arrays/NDArrayKernels.h"
#include "TarselRuntime/Kernels/BroadcastBinary/BroadcastBinaryKernel.h"
#include "TarselRuntime/Kernels/Cast/CastKernel.h"
#include "TarselRuntime/Kernels/Compare/ComparisonKernel.h"
#include "TarselRuntime/Kernels/Compare/NotKernel.h"
#include "TarselRuntime/Kernels/Compare/WhereKernel.h"
#include "TarselRuntime/Kernels/Conv/Conv2DKernel.h"
#include "TarselRuntime/Kernels/Layout/BroadcastKernels.h"
#include "TarselRuntime/Kernels/Layout/ConcatKernel.h"
#include "TarselRuntime/Kernels/Layout/SliceKernel.h"
#include "TarselRuntime/Kernels/Layout/TransposeKernel.h"
#include "TarselRuntime/Kernels/Matmul/MatmulKernel.h"
#include "TarselRuntime/Kernels/Pad/PadKernel.h"
#include "TarselRuntime/Kernels/Pool/PoolingKernel.h"
#include "TarselRuntime/Kernels/Reduce/ReduceKernel.h"
#include "TarselRuntime/Kernels/Shape/ExpandShrinkDimsKernels.h"
#include "TarselRuntime/Kernels/Shape/FillKernel.h"
#include "TarselRuntime/Kernels/Shape/ReshapeKernel.h"
#include "TarselRuntime/Kernels/Softmax/SoftmaxKernel.h"
#include "TarselRuntime/Kernels/Sparse/SparseWithBitmaskKernels.h"
#include "TarselRuntime/Kernels/Unary/UnaryKernel.h"

#include <array>

namespace TarselRuntime {

namespace {

/// The place of a kernel family that is not built yet: it claims no name
/// until its resolver takes this entry's place.
template <int Position> std::optional<Callable> pendingFamily(const Kernel::ResolutionContext &) {
  return std::nullopt;
}

// Asked first, in fast mode only.
constexpr std::array<BuiltinKernelResolver, 4> fastList{
    Cast::resolveCastKernelFast, // 0 tarsel.cast
    Conv::conv2dFastResolver,    // 1 tarsel.conv2d (fast variant)
    pendingFamily<-2>,           // 2 tarsel.conv3d (fast variant)
    BroadcastBinary::resolveFastBinaryKernel, // 3 broadcast-driver binary family: add, sub, mul, divide, floor_divide,
                                 //   modulo, pow, minimum, maximum and their decomposable.broadcasting_ forms
};

// Asked in both modes, after the fast list in fast mode.
constexpr std::array<BuiltinKernelResolver, 61> referenceList{
    Reduce::resolveAllKernel,         // 0 tarsel.all
    Reduce::resolveAnyKernel,         // 1 tarsel.any
    pendingFamily<2>,                 // 2 tarsel.argmax
    unresolvableKernelEntry,          // 3 nothing
    pendingFamily<4>,                 // 4 tarsel.blockwise_shift_scale
    Layout::resolveBroadcastKernels,  // 5 tarsel.broadcast_shapes, broadcast_to, broadcast_in_dims
    pendingFamily<6>,                 // 6 tarsel.build_sparse_with_bitmask
    Cast::resolveCastKernelReference, // 7 tarsel.cast
    pendingFamily<8>,                 // 8 tarsel.real_part, imaginary_part, create_complex
    Layout::resolveConcatKernel,      // 9 tarsel.concat
    Conv::conv2dReferenceResolver,    // 10 tarsel.conv2d (reference variant)
    pendingFamily<11>,                // 11 tarsel.conv3d (reference variant)
    pendingFamily<12>,                // 12 tarsel.conv_transpose2d
    pendingFamily<13>,                // 13 tarselx.copy_with_constraints, copy_discarding_constraints, cast, view
    pendingFamily<14>,                // 14 tarsel.conv_transpose3d
    pendingFamily<15>,                // 15 names beginning with custom_glyra_kernel (refused)
    pendingFamily<16>,                // 16 type-switch binary family: the nine arithmetic ops, and, or, xor,
                                      //    bitwise_and, bitwise_or, bitwise_xor, and their broadcasting_ forms
    Unary::resolveUnaryKernel,        // 17 the 22 elementwise unary kernels
    Compare::resolveComparisonKernel, // 18 tarsel.equal, not_equal, greater and their broadcasting_ forms
    Compare::resolveNotKernel,        // 19 tarsel.not
    Shape::resolveExpandDimsKernel,   // 20 tarsel.expand_dims
    Shape::resolveFillKernel,         // 21 tarsel.fill
    pendingFamily<22>,                // 22 ZPH_fused_interleaved_embedding_gather_dequant_reshape
    pendingFamily<23>,                // 23 tarsel.gather_along_axis
    pendingFamily<24>,                // 24 tarsel.gather_nd, scatter_nd
    pendingFamily<25>,                // 25 tarsel.gelu
    pendingFamily<26>,                // 26 tarsel.get_shape
    pendingFamily<27>,                // 27 ZPH_interleaved_embedding_gather
    pendingFamily<28>,                // 28 tarsel.interpolate_coordinates
    pendingFamily<29>,                // 29 tarsel.interpolate
    pendingFamily<30>,                // 30 tarsel.lut_to_dense
    pendingFamily<31>,                // 31 tarsel.lut_to_sparse_with_bitmask
    Matmul::resolveBatchMatmulKernel, // 32 tarsel.batch_matmul and its broadcasting_ form
    pendingFamily<33>,                // 33 tarsel.non_zero
    Pad::resolvePadKernel,            // 34 tarsel.pad
    Pool::resolvePoolingKernel,       // 35 tarsel.max_pool_2d, max_pool_3d, sum_pool_2d, sum_pool_3d
    pendingFamily<36>,                // 36 tarsel.range
    Reduce::resolveReduceMaxKernel,   // 37 tarsel.reduce_max and its decomposable form
    Reduce::resolveReduceMeanKernel,  // 38 tarsel.reduce_mean and its decomposable form
    Reduce::resolveReduceMinKernel,   // 39 tarsel.reduce_min and its decomposable form
    Reduce::resolveReduceProductKernel, // 40 tarsel.reduce_product and its decomposable form
    Reduce::resolveReduceSumKernel,   // 41 tarsel.reduce_sum and its decomposable form
    Shape::resolveReshapeKernel,      // 42 tarsel.reshape
    pendingFamily<43>,                // 43 tarsel.reverse
    pendingFamily<44>,                // 44 tarsel.scan
    pendingFamily<45>,                // 45 tarsel.scatter_along_axis
    Shape::resolveShrinkDimsKernel,   // 46 tarsel.shrink_dims
    Layout::resolveSliceKernel,       // 47 tarsel.slice
    pendingFamily<48>,                // 48 tarsel.slice_update
    Softmax::resolveSoftmaxKernel,    // 49 tarsel.softmax
    pendingFamily<50>,                // 50 tarsel.sort, argsort
    pendingFamily<51>,                // 51 tarsel.split
    pendingFamily<52>,                // 52 tarsel.tile
    Arrays::resolveNDArrayKernel,     // 53 NDArray.alloc, alloc_const, alloc_view, copy, get_type, load
    Arrays::resolveImageCopyKernel,     // 54 Image.copy
    Arrays::resolveImageToTensorKernel, // 55 tarsel.image_to_tensor
    Sparse::resolveSparseWithBitmaskToDenseKernel, // 56 tarsel.sparse_with_bitmask_to_dense
    Sparse::resolveSparseWithBitmaskKernel,        // 57 SparseWithBitmask.alloc, get_type
    Arrays::resolveImageOutputKernel,   // 58 tarsel.tensor_to_image, Image.alloc
    Layout::resolveTransposeKernel,   // 59 tarsel.transpose
    Compare::resolveWhereKernel,      // 60 tarsel.where
};

} // namespace

std::optional<Callable> unresolvableKernelEntry(const Kernel::ResolutionContext &) { return std::nullopt; }

std::span<const BuiltinKernelResolver> fastKernelResolvers() noexcept { return fastList; }

std::span<const BuiltinKernelResolver> builtinKernelResolvers() noexcept { return referenceList; }

KernelLibrary builtinKernelLibrary() noexcept { return {fastKernelResolvers(), builtinKernelResolvers()}; }

std::optional<Callable> resolveFastKernel(const Kernel::ResolutionContext &context) {
  for (const BuiltinKernelResolver resolver : fastList)
    if (std::optional<Callable> found = resolver(context))
      return found;
  return std::nullopt;
}

std::optional<Callable> resolveBuiltinKernel(const Kernel::ResolutionContext &context) {
  return resolveWithKernelLists<Callable>(context, fastKernelResolvers(), builtinKernelResolvers());
}

} // namespace TarselRuntime
