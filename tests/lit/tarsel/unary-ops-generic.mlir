// RUN: tarsel-opt %s --mlir-print-op-generic | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt --mlir-print-op-generic | FileCheck %s

// A gelu created without an approximation carries `none`, in text and after
// a bytecode round trip; ops without properties show no properties.

// CHECK-LABEL: "func.func"
func.func @defaults(%x: tensor<4xf16>) {
  // CHECK: "tarsel.gelu"(%{{.*}}) <{approximate = #tarsel.approximate<none>}> : (tensor<4xf16>) -> tensor<4xf16>
  %0 = tarsel.gelu %x : tensor<4xf16> -> tensor<4xf16>
  // CHECK: "tarsel.gelu"(%{{.*}}) <{approximate = #tarsel.approximate<none>}> : (tensor<4xf16>) -> tensor<4xf16>
  %1 = "tarsel.gelu"(%x) : (tensor<4xf16>) -> tensor<4xf16>
  // CHECK: "tarsel.abs"(%{{.*}}) : (tensor<4xf16>) -> tensor<4xf16>
  %2 = tarsel.abs %x : tensor<4xf16> -> tensor<4xf16>
  return
}
