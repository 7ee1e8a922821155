//===- TarselRegistrationTable.h - the dialect's op order -------*- C++ -*-===//
//
// The registration table of the model dialect: the names of all its ops in
// the order in which the dialect registers them, including the ops that are
// not built yet. TarselOps.def lists the built ops in this order (a static
// assertion in TarselDialect.cpp checks it), so a new op family adds its
// lines to TarselOps.def at the places this table gives.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TARSELREGISTRATIONTABLE_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TARSELREGISTRATIONTABLE_H

#include <cstddef>
#include <string_view>

namespace mlir::tarsel {

inline constexpr std::string_view kRegistrationTable[] = {
    "tarsel.abs",
    "tarsel.acos",
    "tarsel.acosh",
    "tarsel.add",
    "tarsel.all",
    "tarsel.and",
    "tarsel.any",
    "tarsel.argsort",
    "tarsel.argmax",
    "tarsel.asin",
    "tarsel.asinh",
    "tarsel.asymmetric_quantization_statistics",
    "tarsel.atan",
    "tarsel.atanh",
    "tarsel.batch_matmul",
    "tarsel.bitwise_and",
    "tarsel.bitwise_or",
    "tarsel.bitwise_xor",
    "tarsel.blockwise_shift_scale",
    "tarsel.broadcast_in_dims",
    "tarsel.broadcast_shapes",
    "tarsel.broadcast_to",
    "tarsel.decomposable.broadcasting_add",
    "tarsel.decomposable.broadcasting_and",
    "tarsel.decomposable.broadcasting_batch_matmul",
    "tarsel.decomposable.broadcasting_bitwise_and",
    "tarsel.decomposable.broadcasting_bitwise_or",
    "tarsel.decomposable.broadcasting_bitwise_xor",
    "tarsel.decomposable.broadcasting_divide",
    "tarsel.decomposable.broadcasting_equal",
    "tarsel.decomposable.broadcasting_floor_divide",
    "tarsel.decomposable.broadcasting_greater",
    "tarsel.decomposable.broadcasting_maximum",
    "tarsel.decomposable.broadcasting_minimum",
    "tarsel.decomposable.broadcasting_modulo",
    "tarsel.decomposable.broadcasting_mul",
    "tarsel.decomposable.broadcasting_not_equal",
    "tarsel.decomposable.broadcasting_or",
    "tarsel.decomposable.broadcasting_pow",
    "tarsel.decomposable.broadcasting_sub",
    "tarsel.decomposable.broadcasting_where",
    "tarsel.decomposable.broadcasting_xor",
    "tarsel.cast",
    "tarsel.concat",
    "tarsel.condition",
    "tarsel.constant",
    "tarsel.conv2d",
    "tarsel.conv3d",
    "tarsel.conv_transpose2d",
    "tarsel.conv_transpose3d",
    "tarsel.cos",
    "tarsel.cosh",
    "tarsel.create_complex",
    "tarsel.create_token",
    "tarsel.delegate",
    "tarsel.dequantize",
    "tarsel.divide",
    "tarsel.equal",
    "tarsel.erf",
    "tarsel.exp",
    "tarsel.expand_dims",
    "tarsel.floor_divide",
    "tarsel.gelu",
    "tarsel.gather_along_axis",
    "tarsel.gather_nd",
    "tarsel.get_shape",
    "tarsel.graph",
    "tarsel.greater",
    "tarsel.if",
    "tarsel.image_to_tensor",
    "tarsel.imaginary_part",
    "tarsel.interpolate_coordinates",
    "tarsel.interpolate",
    "tarsel.invoke",
    "tarsel.isolated_group",
    "tarsel.join_token",
    "tarsel.log",
    "tarsel.lut_to_dense",
    "tarsel.lut_to_sparse_with_bitmask",
    "tarsel.max_pool_2d",
    "tarsel.max_pool_3d",
    "tarsel.maximum",
    "tarsel.glyra4_kernel",
    "tarsel.minimum",
    "tarsel.modulo",
    "tarsel.mul",
    "tarsel.non_zero",
    "tarsel.not_equal",
    "tarsel.not",
    "tarsel.or",
    "tarsel.output",
    "tarsel.pad",
    "tarsel.pow",
    "tarsel.quantize",
    "tarsel.range",
    "tarsel.relu",
    "tarsel.read_handle",
    "tarsel.real_part",
    "tarsel.reduce_index",
    "tarsel.decomposable.reduce_l2_norm",
    "tarsel.reduce_max",
    "tarsel.reduce_mean",
    "tarsel.reduce_min",
    "tarsel.reduce",
    "tarsel.reduce_product",
    "tarsel.reduce_sum",
    "tarsel.reshape",
    "tarsel.reverse",
    "tarsel.round",
    "tarsel.rsqrt",
    "tarsel.scan",
    "tarsel.scatter_along_axis",
    "tarsel.scatter_nd",
    "tarsel.shrink_dims",
    "tarsel.sigmoid",
    "tarsel.silu",
    "tarsel.sin",
    "tarsel.sinh",
    "tarsel.slice",
    "tarsel.slice_update",
    "tarsel.softmax",
    "tarsel.sort",
    "tarsel.split",
    "tarsel.sqrt",
    "tarsel.sub",
    "tarsel.sum_pool_2d",
    "tarsel.sum_pool_3d",
    "tarsel.symmetric_quantization_statistics",
    "tarsel.tan",
    "tarsel.tanh",
    "tarsel.target_spec",
    "tarsel.tensor_to_image",
    "tarsel.tile",
    "tarsel.transpose",
    "tarsel.where",
    "tarsel.while",
    "tarsel.write_handle",
    "tarsel.xor",
    "tarsel.yield",
    "tarsel.build_sparse_with_bitmask",
    "tarsel.sparse_with_bitmask_to_dense",
};

/// The position of `name` in the registration table; the table's size when
/// the name is not in it.
constexpr std::size_t registrationIndex(std::string_view name) {
  std::size_t index = 0;
  for (std::string_view entry : kRegistrationTable) {
    if (entry == name)
      return index;
    ++index;
  }
  return index;
}

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TARSELREGISTRATIONTABLE_H
