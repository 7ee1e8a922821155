// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC
// RUN: tarsel-opt %s --mlir-print-op-generic | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @sorting
func.func @sorting(%x: tensor<16x8xf32>, %d: tensor<si32>, %desc: tensor<i1>, %f: tensor<i1>) {
  %m2 = tarsel.constant dense<-2> : tensor<si32>
  // CHECK: tarsel.argsort %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<16x8xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<16x8xsi32> {tag = 1 : i32}
  %0 = tarsel.argsort %x, %d, %desc, %f : (tensor<16x8xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<16x8xsi32> {tag = 1 : i32}
  // A negative dim counts from the end.
  // CHECK: tarsel.sort %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<16x8xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<16x8xf32>
  %1 = tarsel.sort %x, %m2, %desc, %f : (tensor<16x8xf32>, tensor<si32>, tensor<i1>, tensor<i1>) -> tensor<16x8xf32>
  return
}

// CHECK-LABEL: func.func @scans
// GENERIC-LABEL: sym_name = "scans"
func.func @scans(%x: tensor<4x8xf32>, %axis: tensor<ui32>, %f: tensor<i1>) {
  %one = tarsel.constant dense<1> : tensor<ui32>
  // CHECK: tarsel.scan %{{.*}}, %{{.*}}, %{{.*}} combiner = <product> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf32>
  // GENERIC: "tarsel.scan"(%{{.*}}, %{{.*}}, %{{.*}}) <{scan_op = 1 : i32}>
  %0 = tarsel.scan %x, %one, %f combiner = <product> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x8xf32>
  // A quoted combiner reads as its keyword; a computed axis passes.
  // CHECK: tarsel.scan %{{.*}}, %{{.*}}, %{{.*}} combiner = <max> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x?xf32> {tag = 2 : i32}
  %1 = tarsel.scan %x, %axis, %f combiner = <"max"> : (tensor<4x8xf32>, tensor<ui32>, tensor<i1>) -> tensor<4x?xf32> {tag = 2 : i32}
  return
}

// CHECK-LABEL: func.func @scatters_along_an_axis
// GENERIC-LABEL: sym_name = "scatters_along_an_axis"
func.func @scatters_along_an_axis(%x: tensor<4x5xf32>, %i: tensor<2x5xsi32>, %u: tensor<2x5xf32>) {
  %zero = tarsel.constant dense<0> : tensor<si32>
  // The default mode is not printed, but is stored.
  // CHECK: tarsel.scatter_along_axis %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<4x5xf32>, tensor<2x5xsi32>, tensor<2x5xf32>, tensor<si32>) -> tensor<4x5xf32>
  // GENERIC: "tarsel.scatter_along_axis"{{.*}}<{scatter_mode = #tarsel.scatter_mode<update>}>
  %0 = tarsel.scatter_along_axis %x, %i, %u, %zero : (tensor<4x5xf32>, tensor<2x5xsi32>, tensor<2x5xf32>, tensor<si32>) -> tensor<4x5xf32>
  // CHECK: tarsel.scatter_along_axis %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} scatter_mode = <add> : (tensor<4x5xf32>, tensor<2x5xsi32>, tensor<2x5xf32>, tensor<si32>) -> tensor<4x5xf32>
  // GENERIC: "tarsel.scatter_along_axis"{{.*}}<{scatter_mode = #tarsel.scatter_mode<add>}>
  %1 = tarsel.scatter_along_axis %x, %i, %u, %zero scatter_mode = <add> : (tensor<4x5xf32>, tensor<2x5xsi32>, tensor<2x5xf32>, tensor<si32>) -> tensor<4x5xf32>
  // An explicit `update` prints nothing.
  // CHECK: tarsel.scatter_along_axis %{{.*}}, %{{.*}}, %{{.*}}, %{{.*}} : (tensor<4x5xf32>, tensor<2x5xsi32>, tensor<2x5xf32>, tensor<si32>) -> tensor<4x5xf32> {tag = 3 : i32}
  %3 = tarsel.scatter_along_axis %x, %i, %u, %zero scatter_mode = <update> : (tensor<4x5xf32>, tensor<2x5xsi32>, tensor<2x5xf32>, tensor<si32>) -> tensor<4x5xf32> {tag = 3 : i32}
  return
}

// CHECK-LABEL: func.func @scatter_nd
func.func @scatter_nd(%x: tensor<4x4xf32>, %u: tensor<2x4xf32>, %i: tensor<2x1xsi32>,
                      %du: tensor<?x4xf32>) {
  // CHECK: tarsel.scatter_nd %{{.*}} with %{{.*}} at %{{.*}} {
  // CHECK-NEXT: ^bb0(%[[OLD:.*]]: tensor<f32>, %[[NEW:.*]]: tensor<f32>):
  // CHECK-NEXT: tarsel.yield %[[NEW]] : tensor<f32>
  // CHECK-NEXT: } : (tensor<4x4xf32>, tensor<2x4xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  %0 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: tensor<f32>):
    tarsel.yield %new : tensor<f32>
  } : (tensor<4x4xf32>, tensor<2x4xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  // The update function may use a value from outside.
  // CHECK: tarsel.scatter_nd %{{.*}} with %{{.*}} at %{{.*}} {
  // CHECK-NEXT: ^bb0(%{{.*}}: tensor<f32>, %{{.*}}: tensor<f32>):
  // CHECK-NEXT: tarsel.yield %[[OUTER:.*]] : tensor<f32>
  %outer = tarsel.constant dense<0.0> : tensor<f32>
  %2 = tarsel.scatter_nd %x with %u at %i {
  ^bb0(%old: tensor<f32>, %new: tensor<f32>):
    tarsel.yield %outer : tensor<f32>
  } : (tensor<4x4xf32>, tensor<2x4xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  // Dynamic updates skip the update function's checks.
  // CHECK: tarsel.scatter_nd %{{.*}} with %{{.*}} at %{{.*}} {
  // CHECK-NEXT: ^bb0(%{{.*}}: tensor<f32>):
  // CHECK-NEXT: }
  %1 = tarsel.scatter_nd %x with %du at %i {
  ^bb0(%only: tensor<f32>):
    tarsel.yield
  } : (tensor<4x4xf32>, tensor<?x4xf32>, tensor<2x1xsi32>) to tensor<4x4xf32>
  return
}

// CHECK-LABEL: func.func @yields
func.func @yields(%x: tensor<4x5xf32>, %axes: tensor<1xsi32>, %z: tensor<f32>) {
  // CHECK: tarsel.yield {tag = 1 : i32}
  %0 = tarsel.reduce %x, %axes, init %z {
  ^bb0(%a: tensor<f32>, %b: tensor<f32>):
    tarsel.yield {tag = 1 : i32}
  } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f32>) -> tensor<4x1xf32>
  // CHECK: tarsel.yield %{{.*}}, %{{.*}} : tensor<f32>, tensor<f32>
  %1 = tarsel.reduce %x, %axes, init %z {
  ^bb0(%a: tensor<f32>, %b: tensor<f32>):
    tarsel.yield %a, %b : tensor<f32>, tensor<f32>
  } : (tensor<4x5xf32>, tensor<1xsi32>, tensor<f32>) -> tensor<4x1xf32>
  return
}
