// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC

// The value is printed with its type, which is the result type; discardable
// attributes follow it.

// CHECK-LABEL: func.func @constants
func.func @constants() -> (tensor<2xf32>, tensor<si32>, i32, tensor<2x2xui8>, tensor<4xi1>) {
  // CHECK: tarsel.constant dense<[1.000000e+00, 2.000000e+00]> : tensor<2xf32>
  // GENERIC: "tarsel.constant"() <{value = dense<[1.000000e+00, 2.000000e+00]> : tensor<2xf32>}> : () -> tensor<2xf32>
  %0 = tarsel.constant dense<[1.0, 2.0]> : tensor<2xf32>
  // CHECK: tarsel.constant dense<-3> : tensor<si32> {tag = "axis"}
  // GENERIC: "tarsel.constant"() <{value = dense<-3> : tensor<si32>}> {tag = "axis"} : () -> tensor<si32>
  %1 = tarsel.constant dense<-3> : tensor<si32> {tag = "axis"}
  // Any typed attribute.
  // CHECK: tarsel.constant 7 : i32
  %2 = tarsel.constant 7 : i32
  // The generic form reads the value from the properties.
  // CHECK: tarsel.constant dense<[{{\[}}1, 2], [3, 4]]> : tensor<2x2xui8>
  %3 = "tarsel.constant"() <{value = dense<[[1, 2], [3, 4]]> : tensor<2x2xui8>}> : () -> tensor<2x2xui8>
  // CHECK: tarsel.constant dense<true> : tensor<4xi1>
  %4 = tarsel.constant dense<true> : tensor<4xi1>
  return %0, %1, %2, %3, %4 : tensor<2xf32>, tensor<si32>, i32, tensor<2x2xui8>, tensor<4xi1>
}
