// RUN: tarsel-opt %s --allow-unregistered-dialect | FileCheck %s
// RUN: tarsel-opt %s --allow-unregistered-dialect | tarsel-opt --allow-unregistered-dialect | FileCheck %s
// RUN: tarsel-opt %s --allow-unregistered-dialect --emit-bytecode | tarsel-opt --allow-unregistered-dialect | FileCheck %s
// RUN: tarsel-opt %s --allow-unregistered-dialect --mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC

// CHECK-LABEL: func.func @if_with_results
func.func @if_with_results(%c: tensor<i1>, %x: tensor<4xf32>, %y: tensor<4xf32>) -> tensor<4xf32> {
  // CHECK: %[[R:.*]] = tarsel.if %{{.*}} {
  // CHECK-NEXT: tarsel.yield %{{.*}} : tensor<4xf32>
  // CHECK-NEXT: } else {
  // CHECK-NEXT: tarsel.yield %{{.*}} : tensor<4xf32>
  // CHECK-NEXT: } : tensor<i1> -> tensor<4xf32>
  %r = tarsel.if %c {
    tarsel.yield %x : tensor<4xf32>
  } else {
    tarsel.yield %y : tensor<4xf32>
  } : tensor<i1> -> tensor<4xf32>
  // CHECK: return %[[R]]
  return %r : tensor<4xf32>
}

// An if without results is written without the arrow; without an else
// branch its else region stays empty, and the bare implicit yield is not
// printed.
// CHECK-LABEL: func.func @if_without_results
// GENERIC: sym_name = "if_without_results"
func.func @if_without_results(%c: tensor<i1>) {
  // CHECK: tarsel.if %{{.*}} {
  // CHECK-NEXT: "test.op"() : () -> ()
  // CHECK-NEXT: } : tensor<i1>{{$}}
  // GENERIC: "tarsel.if"(%{{.*}}) ({
  // GENERIC-NEXT: "test.op"() : () -> ()
  // GENERIC-NEXT: "tarsel.yield"() : () -> ()
  // GENERIC-NEXT: }, {
  // GENERIC-NEXT: }) : (tensor<i1>) -> ()
  tarsel.if %c {
    "test.op"() : () -> ()
  } : tensor<i1>
  // An else branch written empty gets a block with the implicit yield.
  // CHECK: tarsel.if %{{.*}} {
  // CHECK-NEXT: } else {
  // CHECK-NEXT: "test.op"() : () -> ()
  // CHECK-NEXT: } : tensor<i1> {tag = 1 : i64}
  // GENERIC: "tarsel.if"(%{{.*}}) ({
  // GENERIC-NEXT: "tarsel.yield"() : () -> ()
  // GENERIC-NEXT: }, {
  // GENERIC-NEXT: "test.op"() : () -> ()
  // GENERIC-NEXT: "tarsel.yield"() : () -> ()
  // GENERIC-NEXT: }) {tag = 1 : i64} : (tensor<i1>) -> ()
  tarsel.if %c {
  } else {
    "test.op"() : () -> ()
  } : tensor<i1> {tag = 1 : i64}
  // A yield with an attribute is printed even without operands.
  // CHECK: tarsel.yield {tag = 2 : i64}
  tarsel.if %c {
    tarsel.yield {tag = 2 : i64}
  } : tensor<i1>
  return
}

// CHECK-LABEL: func.func @while_loop
func.func @while_loop(%i: tensor<si32>, %x: tensor<4xf32>) -> (tensor<si32>, tensor<4xf32>) {
  // CHECK: %[[W:.*]]:2 = tarsel.while %{{.*}}, %{{.*}} {
  // CHECK-NEXT: ^bb0(%[[A:.*]]: tensor<si32>, %[[B:.*]]: tensor<4xf32>):
  // CHECK-NEXT: %[[C:.*]] = "test.cond"(%[[A]]) : (tensor<si32>) -> tensor<i1>
  // CHECK-NEXT: tarsel.condition %[[C]], %[[A]], %[[B]] : (tensor<i1>, tensor<si32>, tensor<4xf32>)
  // CHECK-NEXT: } do {
  // CHECK-NEXT: ^bb0(%{{.*}}: tensor<si32>, %{{.*}}: tensor<4xf32>):
  // CHECK-NEXT: tarsel.yield %{{.*}}, %{{.*}} : tensor<si32>, tensor<4xf32>
  // CHECK-NEXT: } : (tensor<si32>, tensor<4xf32>) -> (tensor<si32>, tensor<4xf32>)
  %w:2 = tarsel.while %i, %x {
  ^bb0(%a: tensor<si32>, %b: tensor<4xf32>):
    %c = "test.cond"(%a) : (tensor<si32>) -> tensor<i1>
    tarsel.condition %c, %a, %b : (tensor<i1>, tensor<si32>, tensor<4xf32>)
  } do {
  ^bb0(%a: tensor<si32>, %b: tensor<4xf32>):
    tarsel.yield %a, %b : tensor<si32>, tensor<4xf32>
  } : (tensor<si32>, tensor<4xf32>) -> (tensor<si32>, tensor<4xf32>)
  return %w#0, %w#1 : tensor<si32>, tensor<4xf32>
}

// A loop without operands or results writes no type lists; one with results
// only writes the result list.
// CHECK-LABEL: func.func @while_without_operands
func.func @while_without_operands(%c: tensor<i1>) -> tensor<i1> {
  // CHECK: tarsel.while {
  // CHECK-NEXT: tarsel.condition %{{.*}} : (tensor<i1>)
  // CHECK-NEXT: } do {
  // CHECK-NEXT: tarsel.yield{{$}}
  // CHECK-NEXT: }{{$}}
  tarsel.while {
    tarsel.condition %c : (tensor<i1>)
  } do {
    tarsel.yield
  }
  // CHECK: %{{.*}} = tarsel.while {
  // CHECK-NEXT: tarsel.condition %{{.*}}, %{{.*}} : (tensor<i1>, tensor<i1>)
  // CHECK-NEXT: } do {
  // CHECK-NEXT: ^bb0(%{{.*}}: tensor<i1>):
  // CHECK-NEXT: tarsel.yield{{$}}
  // CHECK-NEXT: } -> (tensor<i1>) {tag = 3 : i64}
  %r = tarsel.while {
    tarsel.condition %c, %c : (tensor<i1>, tensor<i1>)
  } do {
  ^bb0(%a: tensor<i1>):
    tarsel.yield
  } -> (tensor<i1>) {tag = 3 : i64}
  return %r : tensor<i1>
}
