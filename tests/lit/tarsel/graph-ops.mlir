// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: tarsel.graph private noinline @scaled<N: i64, M: i64 = 2>
// CHECK-SAME: (%{{.*}}: tensor<4xf32> {tarsel.name = "x"}) -> tensor<4xf32>
tarsel.graph private noinline @scaled<N: i64, M: i64 = 2>(%x: tensor<4xf32> {tarsel.name = "x"}) -> tensor<4xf32> {
  tarsel.output %x : tensor<4xf32>
}

// Flags read in any order and print in a fixed one; a declaration has no body.
// CHECK: tarsel.graph private noinline @declared(tensor<4xf32>) -> tensor<4xf32>{{ *$}}
tarsel.graph noinline private @declared(tensor<4xf32>) -> tensor<4xf32>

// CHECK: tarsel.graph externalize @ext() attributes {__tarsel_pure__} {
// CHECK-NEXT: tarsel.output{{$}}
tarsel.graph externalize @ext() attributes {__tarsel_pure__} {
  tarsel.output
}

// Legacy name lists become "tarsel.name" entries.
// CHECK-LABEL: tarsel.graph @main
// CHECK-SAME: (%[[X:.*]]: tensor<4xf32> {tarsel.name = "a"}, %[[Y:.*]]: tensor<4xf32> {tarsel.name = "b"})
// CHECK-SAME: -> (tensor<4xf32> {tarsel.name = "out"}, tensor<4xf32>, tensor<4xf32>, tensor<4xf32>) {
// CHECK-NOT: inputs
tarsel.graph @main(%x: tensor<4xf32>, %y: tensor<4xf32>) -> (tensor<4xf32>, tensor<4xf32>, tensor<4xf32>, tensor<4xf32>)
    attributes {inputs = ["a", "b"], outputs = ["out"]} {
  // CHECK: %[[A:.*]] = tarsel.invoke @scaled<4 : i64, 3 : i64>(%[[X]])  : (tensor<4xf32>) -> tensor<4xf32>
  %a = tarsel.invoke @scaled<4 : i64, 3 : i64>(%x) : (tensor<4xf32>) -> tensor<4xf32>
  // CHECK: %[[B:.*]] = tarsel.invoke @declared(%[[Y]])  {note = 1 : i64} : (tensor<4xf32> {tag = "in"}) -> (tensor<4xf32> {tag = "out"})
  %b = tarsel.invoke @declared(%y) {note = 1 : i64} : (tensor<4xf32> {tag = "in"}) -> (tensor<4xf32> {tag = "out"})
  // CHECK: tarsel.invoke @ext()  : () -> ()
  tarsel.invoke @ext() : () -> ()
  // CHECK: %[[D:.*]] = tarsel.delegate<"d0">(%[[A]], %[[B]]) {resource = array<i8: 1, 2, 3>} : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>
  %d = tarsel.delegate<"d0">(%a, %b) {resource = array<i8: 1, 2, 3>} : (tensor<4xf32>, tensor<4xf32>) -> tensor<4xf32>
  // A lifecycle other than stateless is printed; stateless is not.
  // CHECK: %[[E:.*]] = tarsel.delegate<"d1">(%[[D]]) {delegate_attrs = {k = 1 : i64}, lifecycle = #udml.lifecycle<init,prepare>, resource = array<i8>} : (tensor<4xf32>) -> tensor<4xf32>
  %e = tarsel.delegate<"d1">(%d) {resource = array<i8>, lifecycle = #udml.lifecycle<init,prepare>, delegate_attrs = {k = 1 : i64}} : (tensor<4xf32>) -> tensor<4xf32>
  // CHECK: tarsel.delegate<"d2">() {resource = array<i8: 7>} : () -> ()
  tarsel.delegate<"d2">() {resource = array<i8: 7>, lifecycle = #udml.lifecycle<stateless>} : () -> ()
  // An operand-less yield is implied; one with operands is printed.
  // CHECK: tarsel.isolated_group<"g0">(%[[E]]) : (tensor<4xf32>) -> tensor<4xf32> {
  // CHECK-NEXT: ^bb0(%[[G:.*]]: tensor<4xf32>):
  // CHECK-NEXT: tarsel.yield %[[G]] : tensor<4xf32>
  %g = tarsel.isolated_group<"g0">(%e) : (tensor<4xf32>) -> tensor<4xf32> {
  ^bb0(%in: tensor<4xf32>):
    tarsel.yield %in : tensor<4xf32>
  }
  // CHECK: tarsel.isolated_group<"g1">() {arg_attrs = [{}]} : () -> () {
  // CHECK-NEXT: }
  tarsel.isolated_group<"g1">() {arg_attrs = [{}], res_attrs = []} : () -> () {
  }
  tarsel.output %a, %b, %d, %g : tensor<4xf32>, tensor<4xf32>, tensor<4xf32>, tensor<4xf32>
}

// A callee inside a namespace and one in an imported module.
udml.import [MLIR] @imp
udml.namespace @ns {
  tarsel.graph private @inner(tensor<f32>) -> tensor<f32>
}
// CHECK-LABEL: tarsel.graph @qualified
tarsel.graph @qualified(%x: tensor<f32>) -> tensor<f32> {
  // CHECK: tarsel.invoke @ns::@inner(%{{.*}})
  %0 = tarsel.invoke @ns::@inner(%x) : (tensor<f32>) -> tensor<f32>
  // CHECK: tarsel.invoke @imp::@f(%{{.*}})
  %1 = tarsel.invoke @imp::@f(%0) : (tensor<f32>) -> tensor<f32>
  tarsel.output %1 : tensor<f32>
}
