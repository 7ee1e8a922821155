// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=6 | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=6 | tarsel-opt --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC

// A kernel without arguments and outputs: both groups print as empty
// parentheses, the segment sizes are never printed.
// CHECK-LABEL: func.func @empty_groups
// CHECK: tarsel.glyra4_kernel kernel_args(), threads_per_grid %{{.*}}, threads_per_thread_group %{{.*}}, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<3xui32>, tensor<3xui32>) -> (){{$}}
// GENERIC: "tarsel.glyra4_kernel"(%{{.*}}, %{{.*}}) <{kernel_name = "k", kernel_source = "s", operandSegmentSizes = array<i32: 0, 1, 1, 0>}> : (tensor<3xui32>, tensor<3xui32>) -> ()
func.func @empty_groups(%g: tensor<3xui32>, %t: tensor<3xui32>) {
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %t, result_shapes() {kernel_name = "k", kernel_source = "s"} : (tensor<3xui32>, tensor<3xui32>) -> ()
  return
}

// The thread counts may be 16-bit, and discardable attributes travel with
// the two strings; the name is listed first.
// CHECK-LABEL: func.func @narrow_thread_counts
// CHECK: tarsel.glyra4_kernel kernel_args(), threads_per_grid %{{.*}}, threads_per_thread_group %{{.*}}, result_shapes() {kernel_name = "scale", kernel_source = "kernel void scale() {}", tag = 1 : i64} : (tensor<3xui16>, tensor<3xui32>) -> ()
// GENERIC: "tarsel.glyra4_kernel"(%{{.*}}, %{{.*}}) <{kernel_name = "scale", kernel_source = "kernel void scale() {}", operandSegmentSizes = array<i32: 0, 1, 1, 0>}> {tag = 1 : i64} : (tensor<3xui16>, tensor<3xui32>) -> ()
func.func @narrow_thread_counts(%g: tensor<3xui16>, %t: tensor<3xui32>) {
  tarsel.glyra4_kernel kernel_args(), threads_per_grid %g, threads_per_thread_group %t, result_shapes() {tag = 1 : i64, kernel_source = "kernel void scale() {}", kernel_name = "scale"} : (tensor<3xui16>, tensor<3xui32>) -> ()
  return
}
