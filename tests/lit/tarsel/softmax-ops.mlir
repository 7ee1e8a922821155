// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @softmax
func.func @softmax(%x: tensor<2x8xf16>, %a: tensor<si32>, %e: tensor<4xf8E4M3FN>) {
  // Any axis passes: the op never reads it.
  %far = tarsel.constant dense<7> : tensor<si16>
  // CHECK: tarsel.softmax %{{.*}}, %{{.*}} : (tensor<2x8xf16>, tensor<si32>) -> tensor<2x8xf16> {note = 1 : i32}
  %0 = tarsel.softmax %x, %a : (tensor<2x8xf16>, tensor<si32>) -> tensor<2x8xf16> {note = 1 : i32}
  // CHECK: tarsel.softmax %{{.*}}, %{{.*}} : (tensor<4xf8E4M3FN>, tensor<si16>) -> tensor<4xf8E4M3FN>
  %1 = tarsel.softmax %e, %far : (tensor<4xf8E4M3FN>, tensor<si16>) -> tensor<4xf8E4M3FN>
  return
}
