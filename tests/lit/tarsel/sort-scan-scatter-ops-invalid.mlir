// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

func.func @argsort_index_width(%x: tensor<2x3xf32>, %d: tensor<si32>, %f: tensor<i1>) {
  // expected-error @+2 {{'tarsel.argsort' op inferred type(s) 'tensor<2x3xsi32>' are incompatible with return type(s) of operation 'tensor<2x3xsi16>'}}
  // expected-error @+1 {{'tarsel.argsort' op failed to infer returned types}}
  %0 = tarsel.argsort %x, %d, %f, %f : (tensor<2x3xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<2x3xsi16>
  return
}

// -----

func.func @argsort_shape(%x: tensor<2x3xf32>, %d: tensor<si32>, %f: tensor<i1>) {
  // expected-error @+1 {{'tarsel.argsort' op failed to verify that Result 0 and operand 0 must have the same shape.}}
  %0 = tarsel.argsort %x, %d, %f, %f : (tensor<2x3xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<3x2xsi32>
  return
}

// -----

func.func @sort_dim_past_the_rank(%x: tensor<2x3xf32>, %f: tensor<i1>) {
  %d = tarsel.constant dense<2> : tensor<si32>
  // expected-error @+1 {{'tarsel.sort' op Invalid dim 2 when the input has rank 2}}
  %0 = tarsel.sort %x, %d, %f, %f : (tensor<2x3xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<2x3xf32>
  return
}

// -----

func.func @sort_dim_before_the_rank(%x: tensor<2x3xf32>, %f: tensor<i1>) {
  %d = tarsel.constant dense<-3> : tensor<si32>
  // expected-error @+1 {{'tarsel.sort' op Invalid dim -3 when the input has rank 2}}
  %0 = tarsel.sort %x, %d, %f, %f : (tensor<2x3xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<2x3xf32>
  return
}

// -----

func.func @sort_element_type_before_shape(%x: tensor<2x3xf32>, %d: tensor<si32>, %f: tensor<i1>) {
  // expected-error @+1 {{'tarsel.sort' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.sort %x, %d, %f, %f : (tensor<2x3xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<3xf16>
  return
}

// -----

func.func @scan_axis_past_the_rank(%x: tensor<4x8xf32>, %f: tensor<i1>) {
  %k = tarsel.constant dense<2> : tensor<ui32>
  // expected-error @+1 {{Axis passed to scan is:2, expected Axis between 0 and 1, inclusive}}
  %0 = tarsel.scan %x, %k, %f combiner = <sum> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf32>
  return
}

// -----

// An all-ones ui32 axis reads as -1: negative axes are refused.
func.func @scan_negative_axis(%x: tensor<4x8xf32>, %f: tensor<i1>) {
  %k = tarsel.constant dense<4294967295> : tensor<ui32>
  // expected-error @+1 {{Axis passed to scan is:-1, expected Axis between 0 and 1, inclusive}}
  %0 = tarsel.scan %x, %k, %f combiner = <sum> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf32>
  return
}

// -----

func.func @scan_unknown_keyword(%x: tensor<4x8xf32>, %k: tensor<ui32>, %f: tensor<i1>) {
  // expected-error @+1 {{expected string or keyword containing one of the following enum values for attribute 'scan_op' [sum, product, min, max]}}
  %0 = tarsel.scan %x, %k, %f combiner = <mean> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf32>
  return
}

// -----

func.func @scan_unknown_text(%x: tensor<4x8xf32>, %k: tensor<ui32>, %f: tensor<i1>) {
  // expected-error @+1 {{invalid scan_op attribute specification: "mean"}}
  %0 = tarsel.scan %x, %k, %f combiner = <"mean"> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf32>
  return
}

// -----

func.func @scan_empty_text(%x: tensor<4x8xf32>, %k: tensor<ui32>, %f: tensor<i1>) {
  // expected-error @+1 {{'tarsel.scan' op requires attribute 'scan_op'}}
  %0 = tarsel.scan %x, %k, %f combiner = <""> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf32>
  return
}

// -----

func.func @scan_combiner_out_of_range(%x: tensor<4x8xf32>, %k: tensor<ui32>, %f: tensor<i1>) {
  // expected-error @+1 {{Invalid attribute `scan_op` in property conversion: 4 : i32}}
  %0 = "tarsel.scan"(%x, %k, %f) <{scan_op = 4 : i32}> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf32>
  return
}

// -----

func.func @scan_shape_before_element_type(%x: tensor<4x8xf32>, %k: tensor<ui32>, %f: tensor<i1>) {
  // expected-error @+1 {{'tarsel.scan' op failed to verify that Result 0 and operand 0 must have the same shape.}}
  %0 = tarsel.scan %x, %k, %f combiner = <sum> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x7xf16>
  return
}

// -----

func.func @scan_element_type(%x: tensor<4x8xf32>, %k: tensor<ui32>, %f: tensor<i1>) {
  // expected-error @+1 {{'tarsel.scan' op failed to verify that Result 0 element type must match element type of operand 0.}}
  %0 = tarsel.scan %x, %k, %f combiner = <sum> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf16>
  return
}

// -----

func.func @scatter_mode_of_another_kind(%x: tensor<4x5xf32>, %i: tensor<2x5xsi32>, %u: tensor<2x5xf32>, %k: tensor<si32>) {
  // expected-error @+1 {{Invalid attribute `scatter_mode` in property conversion: 1 : i32}}
  %0 = "tarsel.scatter_along_axis"(%x, %i, %u, %k) <{scatter_mode = 1 : i32}> : (tensor<4x5xf32>, tensor<2x5xsi32>, tensor<2x5xf32>, tensor<si32>) -> tensor<4x5xf32>
  return
}

// -----

func.func @scatter_mode_unknown(%x: tensor<4x5xf32>, %i: tensor<2x5xsi32>, %u: tensor<2x5xf32>, %k: tensor<si32>) {
  // expected-error @+2 {{expected mlir::tarsel::ScatterMode to be one of: update, add, sub, mul, div, max, min}}
  // expected-error @+1 {{failed to parse ScatterModeAttr parameter 'value' which is to be a `mlir::tarsel::ScatterMode`}}
  %0 = tarsel.scatter_along_axis %x, %i, %u, %k scatter_mode = <mean> : (tensor<4x5xf32>, tensor<2x5xsi32>, tensor<2x5xf32>, tensor<si32>) -> tensor<4x5xf32>
  return
}

// -----

func.func @scatter_updates_shape(%x: tensor<4x5xf32>, %i: tensor<2x5xsi32>, %u: tensor<2x4xf32>, %k: tensor<si32>) {
  // expected-error @+1 {{'tarsel.scatter_along_axis' op failed to verify that Operands should have same shape.}}
  %0 = tarsel.scatter_along_axis %x, %i, %u, %k : (tensor<4x5xf32>, tensor<2x5xsi32>, tensor<2x4xf32>, tensor<si32>) -> tensor<4x5xf32>
  return
}

// -----

func.func @scatter_other_dimension(%x: tensor<4x5xf32>, %i: tensor<2x3xsi32>, %u: tensor<2x3xf32>) {
  %k = tarsel.constant dense<0> : tensor<si32>
  // expected-error @+1 {{Input shape[1] is 5, but indices shape [1] is 3}}
  %0 = tarsel.scatter_along_axis %x, %i, %u, %k : (tensor<4x5xf32>, tensor<2x3xsi32>, tensor<2x3xf32>, tensor<si32>) -> tensor<4x5xf32>
  return
}

// -----

func.func @scatter_axis_past_the_rank(%x: tensor<4x5xf32>, %i: tensor<4x5xsi32>, %u: tensor<4x5xf32>) {
  %k = tarsel.constant dense<-3> : tensor<si32>
  // expected-error @+1 {{Invalid axis -3 when the input has rank 2}}
  %0 = tarsel.scatter_along_axis %x, %i, %u, %k : (tensor<4x5xf32>, tensor<4x5xsi32>, tensor<4x5xf32>, tensor<si32>) -> tensor<4x5xf32>
  return
}

// -----

func.func @scatter_into_a_scalar(%x: tensor<f32>, %i: tensor<si32>, %u: tensor<f32>, %k: tensor<si32>) {
  // expected-error @+1 {{input rank must be >= 1, but got 0}}
  %0 = tarsel.scatter_along_axis %x, %i, %u, %k : (tensor<f32>, tensor<si32>, tensor<f32>, tensor<si32>) -> tensor<f32>
  return
}

// -----

func.func @scatter_nd_updates_extent(%x: tensor<4x4xf32>, %u: tensor<2x3xf32>, %i: tensor<2x1xsi32>) {
  // expected-error @+1 {{updates shape[1] is 3 expect it to be 4}}
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: tensor<f32>):
    tarsel.yield %new : tensor<f32>
  } : (tensor<4x4xf32>, tensor<2x3xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  return
}

// -----

func.func @scatter_nd_updates_rank(%x: tensor<4x5x6xf32>, %u: tensor<2x3xf32>, %i: tensor<2x3x2xsi32>) {
  // expected-error @+1 {{updates rank is 2 expected rank is 3}}
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: tensor<f32>):
    tarsel.yield %new : tensor<f32>
  } : (tensor<4x5x6xf32>, tensor<2x3xf32>, tensor<2x3x2xsi32>) to tensor<4x5x6xf32>
  return
}

// -----

func.func @scatter_nd_long_tuples(%x: tensor<4x4xf32>, %u: tensor<2xf32>, %i: tensor<2x3xsi32>) {
  // expected-error @+1 {{innermost dimension of indices 3 > output rank 2}}
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: tensor<f32>):
    tarsel.yield %new : tensor<f32>
  } : (tensor<4x4xf32>, tensor<2xf32>, tensor<2x3xsi32>) to tensor<4x4xf32>
  return
}

// -----

func.func @scatter_nd_scalar_indices(%x: tensor<4x4xf32>, %u: tensor<4xf32>, %i: tensor<si32>) {
  // expected-error @+1 {{'tarsel.scatter_nd' op indices rank must be >= 1}}
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: tensor<f32>):
    tarsel.yield %new : tensor<f32>
  } : (tensor<4x4xf32>, tensor<4xf32>, tensor<si32>) to tensor<4x4xf32>
  return
}

// -----

func.func @scatter_nd_two_ops(%x: tensor<4x4xf32>, %u: tensor<2x4xf32>, %i: tensor<2x1xsi32>) {
  // expected-error @+1 {{Currently only accepts one Op that is Yield Op, found 2 operations}}
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: tensor<f32>):
    %c = tarsel.constant dense<1.0> : tensor<f32>
    tarsel.yield %c : tensor<f32>
  } : (tensor<4x4xf32>, tensor<2x4xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  return
}

// -----

func.func @scatter_nd_one_argument(%x: tensor<4x4xf32>, %u: tensor<2x4xf32>, %i: tensor<2x1xsi32>) {
  // expected-error @+1 {{updateFn block must have exactly 2 arguments}}
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%new: tensor<f32>):
    tarsel.yield %new : tensor<f32>
  } : (tensor<4x4xf32>, tensor<2x4xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  return
}

// -----

func.func @scatter_nd_argument_kind(%x: tensor<4x4xf32>, %u: tensor<2x4xf32>, %i: tensor<2x1xsi32>) {
  // expected-error @+1 {{arg1 is expected to have RankedTensorType}}
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: f32):
    tarsel.yield %old : tensor<f32>
  } : (tensor<4x4xf32>, tensor<2x4xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  return
}

// -----

func.func @scatter_nd_argument_type(%x: tensor<4x4xf32>, %u: tensor<2x4xf32>, %i: tensor<2x1xsi32>) {
  // expected-error @+1 {{updateFn block args type do not match with input element type}}
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: tensor<f16>):
    tarsel.yield %old : tensor<f32>
  } : (tensor<4x4xf32>, tensor<2x4xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  return
}

// -----

func.func @scatter_nd_yields_nothing(%x: tensor<4x4xf32>, %u: tensor<2x4xf32>, %i: tensor<2x1xsi32>) {
  // expected-error @+1 {{updateFn yield operation must have exactly 1 operand}}
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: tensor<f32>):
    tarsel.yield
  } : (tensor<4x4xf32>, tensor<2x4xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  return
}

// -----

func.func @scatter_nd_yield_type(%x: tensor<4x4xf32>, %u: tensor<2x4xf32>, %i: tensor<2x1xsi32>, %h: tensor<f16>) {
  // expected-error @+1 {{updateFn yield operand has element type 'f16' but expected 'f32' to match input element type}}
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: tensor<f32>):
    tarsel.yield %h : tensor<f16>
  } : (tensor<4x4xf32>, tensor<2x4xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  return
}
