// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

!aligned = tensor<3x10xf16, #tarselx.hw_constraints<Heap, alignments: [1x64x1], interleave: [1x1]>>

func.func @view_too_large(%a: !aligned) {
  // expected-error @+1 {{'tarselx.view' op dest max offset 200 exceeds source max offset 192}}
  %0 = tarselx.view(%a) : (!aligned) -> tensor<200xf16, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  return
}

// -----

!aligned = tensor<3x10xf16, #tarselx.hw_constraints<Heap, alignments: [1x64x1], interleave: [1x1]>>

// The element types are checked before the sizes.
func.func @view_element_type(%a: !aligned) {
  // expected-error @+1 {{'tarselx.view' op expected source 'f16' and result element type 'f32' to match}}
  %0 = tarselx.view(%a) : (!aligned) -> tensor<200xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  return
}

// -----

// A source of dynamic size fails against any static destination.
func.func @view_dynamic_source(%a: tensor<?x8xf32, #param.ref<l> : !tarselx.hw_constraints>) {
  // expected-error @+1 {{'tarselx.view' op dest max offset 8 exceeds source max offset -9223372036854775808}}
  %0 = tarselx.view(%a) : (tensor<?x8xf32, #param.ref<l> : !tarselx.hw_constraints>) -> tensor<8xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  return
}

// -----

// A dense source whose size overflows is refused rather than wrapped.
func.func @view_overflowing_source(%a: tensor<4611686018427387904x4xf32, #param.ref<l> : !tarselx.hw_constraints>) {
  // expected-error @+1 {{'tarselx.view' op source storage size cannot be computed}}
  %0 = tarselx.view(%a) : (tensor<4611686018427387904x4xf32, #param.ref<l> : !tarselx.hw_constraints>) -> tensor<8xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  return
}

// -----

func.func @copy_element_type(%a: tensor<4xf32>) {
  // expected-error @+1 {{'tarselx.copy_with_constraints' op expected source 'f32' and result element type 'f16' to match}}
  %0 = tarselx.copy_with_constraints(%a) : (tensor<4xf32>) -> tensor<4xf16, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  return
}

// -----

func.func @copy_from_image_constraints(%a: tensor<4xf32, #tarselx.image_constraints<ZQPixelBuffer, rowAlignmentsPerPlane: [64]>>) {
  // expected-error @+1 {{'tarselx.copy_with_constraints' op operand #0 must be ranked tensor of any type values, but got 'tensor<4xf32, #tarselx.image_constraints<ZQPixelBuffer, rowAlignmentsPerPlane: [64]>>'}}
  %0 = tarselx.copy_with_constraints(%a) : (tensor<4xf32, #tarselx.image_constraints<ZQPixelBuffer, rowAlignmentsPerPlane: [64]>>) -> tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  return
}

// -----

!c = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>

func.func @discard_into_constraints(%a: !c) {
  // expected-error @+1 {{'tarselx.copy_discarding_constraints' op result #0 must be ranked tensor of any type values, but got}}
  %0 = tarselx.copy_discarding_constraints(%a) : (!c) -> !c
  return
}

// -----

func.func @discard_into_param(%a: tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>) {
  // expected-error @+1 {{'tarselx.copy_discarding_constraints' op result #0 must be ranked tensor of any type values, but got 'tensor<4xf32, #param.ref<l> : !tarselx.hw_constraints>'}}
  %0 = tarselx.copy_discarding_constraints(%a) : (tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>) -> tensor<4xf32, #param.ref<l> : !tarselx.hw_constraints>
  return
}

// -----

// An unconstrained source is refused by the cast.
func.func @cast_plain(%a: tensor<4xf32>) {
  // expected-error @+1 {{'tarselx.cast' op operand #0 must be ranked tensor of any type values, but got 'tensor<4xf32>'}}
  %0 = tarselx.cast(%a) : (tensor<4xf32>) -> tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  return
}

// -----

func.func @cast_unranked(%a: tensor<*xf32>) {
  // expected-error @+1 {{'tarselx.cast' op operand #0 must be ranked tensor of any type values, but got 'tensor<*xf32>'}}
  %0 = tarselx.cast(%a) : (tensor<*xf32>) -> tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>
  return
}

// -----

!c = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>

// Two operands parse; the op then requires a single one.
func.func @two_operands(%a: !c, %b: !c) {
  // expected-error @+1 {{'tarselx.cast' op requires a single operand}}
  %0 = tarselx.cast(%a, %b) : (!c, !c) -> !c
  return
}

// -----

!c = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>

func.func @count_mismatch(%a: !c) {
  // expected-error @+1 {{number of operands and types do not match: got 1 operands and 2 types}}
  %0 = tarselx.cast(%a) : (!c, !c) -> !c
  return
}

// -----

!c = tensor<4xf32, #tarselx.hw_constraints<Heap, alignments: [1x1], interleave: [1]>>

func.func @not_a_function_type(%a: !c) {
  // expected-error @+1 {{invalid kind of type specified}}
  %0 = tarselx.cast(%a) : !c
  return
}
