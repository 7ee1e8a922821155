// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// Types and attributes of the model dialect print in their canonical form and
// read back to the same values.

// CHECK-LABEL: module attributes
module attributes {
  // CHECK-SAME: t.approximate_quoted = #tarsel.approximate<tanh>
  t.approximate_quoted = #tarsel.approximate<"tanh">,
  // CHECK-SAME: t.compilation = #tarsel.compilation<finalized>
  t.compilation = #tarsel.compilation<finalized>,
  // CHECK-SAME: t.composite = #tarsel.composite_declaration<"gelu">
  t.composite = #tarsel.composite_declaration<"gelu">,
  // CHECK-SAME: t.composite_dict = #tarsel.composite_declaration<"gelu" = {}>
  t.composite_dict = #tarsel.composite_declaration<"gelu" = {}>,
  // CHECK-SAME: t.extern = #tarsel<extern("lib\22x")>
  t.extern = #tarsel<extern("lib\"x")>,
  // CHECK-SAME: t.file = #tarsel.file_resource<"w.bin", 16 : i64> : tensor<4xf32>
  t.file = #tarsel.file_resource<"w.bin", 16 : i64> : tensor<4xf32>,
  // CHECK-SAME: t.fourcc_bytes = #tarsel.fourcc<"RGBA">
  t.fourcc_bytes = #tarsel.fourcc<1380401729>,
  // CHECK-SAME: t.fourcc_number = #tarsel.fourcc<1234>
  t.fourcc_number = #tarsel.fourcc<1234>,
  // A quote inside the code would not read back between quotes.
  // CHECK-SAME: t.fourcc_quote = #tarsel.fourcc<1095836225>
  t.fourcc_quote = #tarsel.fourcc<"AQ\22A">,
  // CHECK-SAME: t.fourcc_string = #tarsel.fourcc<k32BGRA>
  t.fourcc_string = #tarsel.fourcc<"BGRA">,
  // CHECK-SAME: t.fourcc_unknown = #tarsel.fourcc<kUnknown>
  t.fourcc_unknown = #tarsel.fourcc<0>,
  // CHECK-SAME: t.frame = #tarsel<quib_location_frame_attr(method = "f", codeSnippet = "x = y", frontendAttribute =)>
  t.frame = #tarsel<quib_location_frame_attr(method = "f", codeSnippet = "x = y", frontendAttribute =)>,
  // CHECK-SAME: t.frame_full = #tarsel<quib_location_frame_attr(method = "f", codeSnippet = "c", frontendAttribute = [1, 2])>
  t.frame_full = #tarsel<quib_location_frame_attr(method = "f", codeSnippet = "c", frontendAttribute = [1, 2])>,
  // CHECK-SAME: t.image = !tarsel.image<<k32BGRA> x 1080 x 1920>
  t.image = !tarsel.image<<k32BGRA> x 1080 x 1920>,
  // CHECK-SAME: t.image_constrained = !tarsel.image<<"RGBA"> x 4 x 8, image_constraints = {fixed}>
  t.image_constrained = !tarsel.image<#tarsel.fourcc<"RGBA"> x 4 x 8, image_constraints = {fixed}>,
  // Sizes of other integer types keep their type.
  // CHECK-SAME: t.image_i32 = !tarsel.image<<k24RGB> x 7 : i32 x 2>
  t.image_i32 = !tarsel.image<<k24RGB> x 7 : i32 x 2>,
  // A size given as a symbol of integer type is not checked for its value.
  // CHECK-SAME: t.image_symbolic = !tarsel.image<<k24RGB> x #param.ref<h> : i64 x 2>
  t.image_symbolic = !tarsel.image<<k24RGB> x #param.ref<"h"> : i64 x 2>,
  // CHECK-SAME: t.interpolation = #tarsel.interpolation_mode<nearest_neighbor>
  t.interpolation = #tarsel.interpolation_mode<nearest_neighbor>,
  // CHECK-SAME: t.padding = #tarsel.padding_mode<reflect>
  t.padding = #tarsel.padding_mode<reflect>,
  // CHECK-SAME: t.sampling = #tarsel.sampling_mode<align_corners>
  t.sampling = #tarsel.sampling_mode<align_corners>,
  // CHECK-SAME: t.scatter = #tarsel.scatter_mode<min>
  t.scatter = #tarsel.scatter_mode<min>,
  // CHECK-SAME: t.sparse_bitmask = #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 12, posWidth = 1, crdWidth = 1>
  t.sparse_bitmask = #tarsel.sparse_tensor_encoding<bitmask, numNonZero = 12, posWidth = 1, crdWidth = 1>,
  // CHECK-SAME: t.sparse_bsr = #tarsel.sparse_tensor_encoding<bsr, posWidth = 32, crdWidth = 32, blockSize = [2, 4]>
  t.sparse_bsr = #tarsel.sparse_tensor_encoding<bsr, posWidth = 32, crdWidth = 32, blockSize = [2, 4]>,
  // CHECK-SAME: t.sparse_coo_absent = #tarsel.sparse_tensor_encoding<coo, posWidth = 16, crdWidth = 16>
  t.sparse_coo_absent = #tarsel.sparse_tensor_encoding<coo, numNonZero = , posWidth = 16, crdWidth = 16>,
  // CHECK-SAME: t.sparse_coo_zero = #tarsel.sparse_tensor_encoding<coo, numNonZero = 0, posWidth = 16, crdWidth = 16>
  t.sparse_coo_zero = #tarsel.sparse_tensor_encoding<coo, numNonZero = 0, posWidth = 16, crdWidth = 16>,
  // CHECK-SAME: t.symbol = !tarsel.symbol_ref<@graph>
  t.symbol = !tarsel.symbol_ref<@graph>,
  // CHECK-SAME: t.symbol_bound = !tarsel.symbol_ref<@graph<f32>>
  t.symbol_bound = !tarsel.symbol_ref<@graph<f32>>,
  // CHECK-SAME: t.target = #tarsel.target_spec<triple = "arm64-apple", soc = "h\22x", delegateOptions = {a = 1 : i32}>
  t.target = #tarsel.target_spec<soc = "h\"x", delegateOptions = {a = 1 : i32}, triple = "arm64-apple">,
  // CHECK-SAME: t.tensor = tensor<2x3x4xf32, #tarsel<tensor_encoding(2, 0, 1)>>
  t.tensor = tensor<2x3x4xf32, #tarsel<tensor_encoding(2, 0, 1)>>,
  // CHECK-SAME: t.torch = #tarsel<torch_location_extras("a.py:1", "b.py:2")>
  t.torch = #tarsel<torch_location_extras("a.py:1", "b.py:2")>,
  // CHECK-SAME: t.types = [!tarsel.opaque, !tarsel.token, !tarsel.handle<tensor<2xf32>>, !tarsel.async.value<i32>]
  t.types = [!tarsel.opaque, !tarsel.token, !tarsel.handle<tensor<2xf32>>, !tarsel.async.value<i32>]
} {}

