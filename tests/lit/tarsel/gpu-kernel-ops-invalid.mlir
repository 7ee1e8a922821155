// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @without_source(%g: tensor<3xui32>, %t: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op requires attribute 'kernel_source'}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %t, result_shapes() {kernel_name = "k"} : (tensor<3xui32>, tensor<3xui32>) -> ()
  return
}

// -----

func.func @without_strings(%g: tensor<3xui32>, %t: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op requires attribute 'kernel_name'}}
  "tarsel.glyra4_kernel"(%g, %t) <{operandSegmentSizes = array<i32: 0, 1, 1, 0>}> : (tensor<3xui32>, tensor<3xui32>) -> ()
  return
}

// -----

func.func @segments_larger_than_the_operands(%g: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op operand count (5) does not match with the total size (6) specified in attribute 'operandSegmentSizes'}}
  "tarsel.glyra4_kernel"(%g, %g, %g, %g, %g) <{kernel_name = "k", kernel_source = "s", operandSegmentSizes = array<i32: 2, 1, 1, 2>}> : (tensor<3xui32>, tensor<3xui32>, tensor<3xui32>, tensor<3xui32>, tensor<3xui32>) -> ()
  return
}

// -----

func.func @one_operand(%g: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op expected 2 or more operands, but found 1}}
  "tarsel.glyra4_kernel"(%g) <{kernel_name = "k", kernel_source = "s", operandSegmentSizes = array<i32: 0, 1, 0, 0>}> : (tensor<3xui32>) -> ()
  return
}

// -----

func.func @name_not_a_string(%g: tensor<3xui32>, %t: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op attribute 'kernel_name' failed to satisfy constraint: string attribute}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %t, result_shapes() {kernel_name = 1 : i32, kernel_source = "s"} : (tensor<3xui32>, tensor<3xui32>) -> ()
  return
}

// -----

func.func @four_threads_per_grid(%g: tensor<4xui32>, %t: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op operand #0 must be 3-element unsigned index tensor, but got 'tensor<4xui32>'}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %t, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<4xui32>, tensor<3xui32>) -> ()
  return
}

// -----

func.func @signed_thread_group(%g: tensor<3xui32>, %t: tensor<3xsi32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op operand #1 must be 3-element unsigned index tensor, but got 'tensor<3xsi32>'}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %t, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<3xui32>, tensor<3xsi32>) -> ()
  return
}

// -----

func.func @dynamic_thread_group(%g: tensor<3xui32>, %t: tensor<?xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op operand #1 must be 3-element unsigned index tensor, but got 'tensor<?xui32>'}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %t, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<3xui32>, tensor<?xui32>) -> ()
  return
}

// -----

// No tensor is in a GPU buffer until the hardware constraints can say so:
// every argument is refused.
func.func @argument_not_in_a_gpu_buffer(%x: tensor<4xf32>, %g: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op operand #0 must be variadic of GLYBuffer-backed Tarsel Tensor of Glyra 4 supported element type values, but got 'tensor<4xf32>'}}
  tarsel.glyra4_kernel kernel_args(%x), threads_per_grid %g, threads_per_thread_group %g, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<4xf32>, tensor<3xui32>, tensor<3xui32>) -> ()
  return
}

// -----

func.func @signed_result_shape(%g: tensor<3xui32>, %s: tensor<2xsi32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op operand #2 must be variadic of 1D Tarsel Tensor of 32-bit unsigned integer values, but got 'tensor<2xsi32>'}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %g, result_shapes(%s) {kernel_name = "k", kernel_source = "s"} : (tensor<3xui32>, tensor<3xui32>, tensor<2xsi32>) -> ()
  return
}

// -----

func.func @shape_without_output(%g: tensor<3xui32>, %s: tensor<2xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op failed to verify that number of result_shapes must equal number of outputs}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %g, result_shapes(%s) {kernel_name = "k", kernel_source = "s"} : (tensor<3xui32>, tensor<3xui32>, tensor<2xui32>) -> ()
  return
}

// -----

func.func @too_few_input_types(%g: tensor<3xui32>) {
  // expected-error @+1 {{number of operands and types do not match: got 2 operands and 1 types}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %g, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<3xui32>) -> ()
  return
}

// -----

func.func @not_a_function_type(%g: tensor<3xui32>) {
  // expected-error @+1 {{invalid kind of type specified: expected builtin.function, but found 'tensor<3xui32>'}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %g, result_shapes() {kernel_name = "k", kernel_source = "s"} : tensor<3xui32>
  return
}

// -----

func.func @missing_comma(%g: tensor<3xui32>) {
  // expected-error @+1 {{expected ','}}
  tarsel.glyra4_kernel kernel_args() threads_per_grid %g, threads_per_thread_group %g, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<3xui32>, tensor<3xui32>) -> ()
  return
}

// -----

func.func @keyword_in_capitals(%g: tensor<3xui32>) {
  // expected-error @+1 {{expected 'threads_per_grid'}}
  tarsel.glyra4_kernel kernel_args(), THREADS_PER_GRID %g, threads_per_thread_group %g, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<3xui32>, tensor<3xui32>) -> ()
  return
}

// -----

func.func @thread_counts_of_rank_two(%g: tensor<1x3xui32>, %t: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op operand #0 must be 3-element unsigned index tensor, but got 'tensor<1x3xui32>'}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %t, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<1x3xui32>, tensor<3xui32>) -> ()
  return
}

// -----

func.func @thread_counts_in_a_sparse_tensor(%g: tensor<3xui32, #tarsel.sparse_tensor_encoding<bitmask, posWidth = 1, crdWidth = 1>>, %t: tensor<3xui32>) {
  // expected-error @+1 {{'tarsel.glyra4_kernel' op operand #0 must be 3-element unsigned index tensor}}
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %t, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<3xui32, #tarsel.sparse_tensor_encoding<bitmask, posWidth = 1, crdWidth = 1>>, tensor<3xui32>) -> ()
  return
}
