// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// CHECK-LABEL: func.func @token_chain
// CHECK-SAME: (%[[H:.*]]: !tarsel.handle<tensor<4xf32>>, %[[V:.*]]: tensor<4xf32>)
func.func @token_chain(%h: !tarsel.handle<tensor<4xf32>>, %v: tensor<4xf32>) -> !tarsel.token {
  // CHECK: %[[T:.*]] = tarsel.create_token : !tarsel.token
  %t = tarsel.create_token : !tarsel.token
  // The handle type is written in its short form; the results get their
  // own names.
  // CHECK: %[[OUT:output]], %[[OT:out_token]] = tarsel.read_handle %[[H]], %[[T]] : (<tensor<4xf32>>, !tarsel.token) -> (tensor<4xf32>, !tarsel.token)
  %o, %t1 = tarsel.read_handle %h, %t : (<tensor<4xf32>>, !tarsel.token) -> (tensor<4xf32>, !tarsel.token)
  // The full form of the handle type reads as well.
  // CHECK: %[[W:.*]] = tarsel.write_handle %[[H]], %[[OUT]], %[[OT]] : (<tensor<4xf32>>, tensor<4xf32>, !tarsel.token) -> !tarsel.token
  %t2 = tarsel.write_handle %h, %o, %t1 : (!tarsel.handle<tensor<4xf32>>, tensor<4xf32>, !tarsel.token) -> !tarsel.token
  // A token of no handle joins with the tokens of one.
  // CHECK: %[[J:.*]] = tarsel.join_token %[[W]], %[[T]], %[[OT]] : (!tarsel.token, !tarsel.token, !tarsel.token) -> !tarsel.token
  %j = tarsel.join_token %t2, %t, %t1 : (!tarsel.token, !tarsel.token, !tarsel.token) -> !tarsel.token
  // CHECK: tarsel.join_token %[[J]] : (!tarsel.token) -> !tarsel.token {tag = 1 : i64}
  %k = tarsel.join_token %j : (!tarsel.token) -> !tarsel.token {tag = 1 : i64}
  return %k : !tarsel.token
}

// Tokens of several handles may meet where no join compares them; tokens
// that come in as arguments stand for no handle.
// CHECK-LABEL: func.func @two_handles
func.func @two_handles(%h: !tarsel.handle<i32>, %g: !tarsel.handle<i32>, %t: !tarsel.token) {
  // CHECK: tarsel.read_handle %{{.*}}, %{{.*}} : (<i32>, !tarsel.token) -> (i32, !tarsel.token)
  %a, %ta = tarsel.read_handle %h, %t : (<i32>, !tarsel.token) -> (i32, !tarsel.token)
  %b, %tb = tarsel.read_handle %g, %t : (<i32>, !tarsel.token) -> (i32, !tarsel.token)
  // CHECK: tarsel.join_token %{{.*}}, %{{.*}} : (!tarsel.token, !tarsel.token) -> !tarsel.token
  %j = tarsel.join_token %t, %ta : (!tarsel.token, !tarsel.token) -> !tarsel.token
  return
}
