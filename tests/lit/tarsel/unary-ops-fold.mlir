// RUN: tarsel-opt %s -canonicalize | FileCheck %s

// CHECK-LABEL: func.func @parts_of_one_value
// CHECK-SAME: (%[[Z:.*]]: tensor<4xcomplex<f32>>)
// CHECK-NEXT: return %[[Z]]
func.func @parts_of_one_value(%z: tensor<4xcomplex<f32>>) -> tensor<4xcomplex<f32>> {
  %re = tarsel.real_part %z : tensor<4xcomplex<f32>> -> tensor<4xf32>
  %im = tarsel.imaginary_part %z : tensor<4xcomplex<f32>> -> tensor<4xf32>
  %c = tarsel.create_complex %re, %im : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xcomplex<f32>>
  return %c : tensor<4xcomplex<f32>>
}

// CHECK-LABEL: func.func @parts_of_two_values
// CHECK: %[[C:.*]] = tarsel.create_complex
// CHECK: return %[[C]]
func.func @parts_of_two_values(%y: tensor<4xcomplex<f32>>, %z: tensor<4xcomplex<f32>>) -> tensor<4xcomplex<f32>> {
  %re = tarsel.real_part %y : tensor<4xcomplex<f32>> -> tensor<4xf32>
  %im = tarsel.imaginary_part %z : tensor<4xcomplex<f32>> -> tensor<4xf32>
  %c = tarsel.create_complex %re, %im : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xcomplex<f32>>
  return %c : tensor<4xcomplex<f32>>
}

// The parts swapped: the real part is not taken first.
// CHECK-LABEL: func.func @parts_swapped
// CHECK: %[[C:.*]] = tarsel.create_complex
// CHECK: return %[[C]]
func.func @parts_swapped(%z: tensor<4xcomplex<f32>>) -> tensor<4xcomplex<f32>> {
  %re = tarsel.real_part %z : tensor<4xcomplex<f32>> -> tensor<4xf32>
  %im = tarsel.imaginary_part %z : tensor<4xcomplex<f32>> -> tensor<4xf32>
  %c = tarsel.create_complex %im, %re : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xcomplex<f32>>
  return %c : tensor<4xcomplex<f32>>
}
