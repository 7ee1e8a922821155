// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s -mlir-print-op-generic | tarsel-opt | FileCheck %s

// Imported ops are unregistered; a region ends in `TorchImport._yield`.
// CHECK-LABEL: func.func @imported
// CHECK-SAME: (%{{.*}}: !TorchImport.tuple<tensor<2x3xf32>, i64>, %{{.*}}: !TorchImport.tuple<tensor<2xf32>, !TorchImport.tuple<i1>>, %{{.*}}: !TorchImport.tuple<>, %{{.*}}: !TorchImport.tuple<f32>,
// CHECK: "TorchImport.anything"(%{{.*}}) ({
// CHECK:   TorchImport._yield %{{.*}}, %{{.*}} : (tensor<4xf32>, i64) -> ()
// CHECK: }) {trace = #TorchImport.stack_trace<"frame 0", "frame 1">}
// CHECK: "TorchImport.empty"() ({
// CHECK:   TorchImport._yield : () -> ()
// CHECK: "TorchImport.ceil"
// CHECK-SAME: -> !TorchImport.tuple<tensor<4xf32>>
func.func @imported(%t: !TorchImport.tuple<tensor<2x3xf32>, i64>,
                    %n: !TorchImport.tuple<tensor<2xf32>, !TorchImport.tuple<i1>>,
                    %e: !TorchImport.tuple<>, %f: !TorchImport.tuple<f32>,
                    %x: tensor<4xf32>, %i: i64) {
  %0 = "TorchImport.anything"(%x) ({
    TorchImport._yield %x, %i : (tensor<4xf32>, i64) -> ()
  }) {trace = #TorchImport.stack_trace<"frame 0", "frame 1">} : (tensor<4xf32>) -> tensor<4xf32>
  "TorchImport.empty"() ({
    TorchImport._yield : () -> ()
  }) : () -> ()
  %1 = "TorchImport.ceil"(%0) : (tensor<4xf32>) -> !TorchImport.tuple<tensor<4xf32>>
  return
}
