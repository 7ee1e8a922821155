// RUN: tarsel-opt %s -split-input-file -canonicalize | FileCheck %s
// RUN: tarsel-opt %s -split-input-file -canonicalize | tarsel-opt -split-input-file | FileCheck %s

// Inserting the value just taken from the same slot of the same context
// gives that context back; another slot or another context keeps the insert.
// CHECK-LABEL: exec.function @identity_inserts
// CHECK-NEXT:    %[[E:.*]] = exec.context_extract %arg0[3]
// CHECK-NEXT:    %[[SLOT:.*]] = exec.context_insert %arg0[2] = %[[E]]
// CHECK-NEXT:    %[[OTHER:.*]] = exec.context_insert %arg1[3] = %[[E]]
// CHECK-NEXT:    exec.call<@use>(%arg0, %[[SLOT]], %[[OTHER]])
exec.function @identity_inserts(%c: !exec.context<"k">, %d: !exec.context<"k">) {
  %0 = exec.context_extract %c[3] : !exec.context<"k"> -> i64
  %1 = exec.context_insert %c[3] = %0 : !exec.context<"k">, i64 -> !exec.context<"k">
  %2 = exec.context_insert %c[2] = %0 : !exec.context<"k">, i64 -> !exec.context<"k">
  %3 = exec.context_insert %d[3] = %0 : !exec.context<"k">, i64 -> !exec.context<"k">
  exec.call<@use>(%1, %2, %3) {output_intents = []} : (!exec.context<"k">, !exec.context<"k">, !exec.context<"k">) -> ()
  exec.return
}

// -----

// An identity insert that changes the context type stays: its users expect
// the new type.
// CHECK-LABEL: exec.function @identity_insert_of_another_type
// CHECK-NEXT:    %[[E:.*]] = exec.context_extract %arg0[3]
// CHECK-NEXT:    %[[I:.*]] = exec.context_insert %arg0[3] = %[[E]] : !exec.context<"k">, i64 -> !exec.context<"other">
// CHECK-NEXT:    exec.call<@use>(%[[I]])
exec.function @identity_insert_of_another_type(%c: !exec.context<"k">) {
  %0 = exec.context_extract %c[3] : !exec.context<"k"> -> i64
  %1 = exec.context_insert %c[3] = %0 : !exec.context<"k">, i64 -> !exec.context<"other">
  exec.call<@use>(%1) {output_intents = []} : (!exec.context<"other">) -> ()
  exec.return
}

// -----

// The type of result 1 of a destination-passing op with intents (inout, out)
// is that of its destination 1; result 0 (inout), an op without the
// interfaces and a block argument keep their queries.
// CHECK-LABEL: exec.function @type_origins
// CHECK-NEXT:    %[[CALL:.*]]:2 = exec.call<@k>
// CHECK-NEXT:    %[[T0:.*]] = exec.get_type(%[[CALL]]#0) : (memref<4xf32>) -> !exec.type<memref<4xf32>>
// CHECK-NEXT:    %[[T1:.*]] = exec.get_type(%arg2) : (memref<8xf32>) -> !exec.type<memref<8xf32>>
// CHECK-NEXT:    %[[L:.*]] = exec.load
// CHECK-NEXT:    %[[T2:.*]] = exec.get_type(%[[L]])
// CHECK-NEXT:    %[[T3:.*]] = exec.get_type(%arg0)
// CHECK-NEXT:    exec.call<@use>(%[[T0]], %[[T1]], %[[T2]], %[[T3]])
exec.function @type_origins(%x: memref<4xf32>, %a: memref<4xf32>, %b: memref<8xf32>) {
  %0:2 = exec.call<@k>(%x) outs = (%a, %b) {output_intents = [#udml.intent<inout>, #udml.intent<out>]} : (memref<4xf32>, memref<4xf32>, memref<8xf32>) -> (memref<4xf32>, memref<8xf32>)
  %1 = exec.get_type(%0#0) : (memref<4xf32>) -> !exec.type<memref<4xf32>>
  %2 = exec.get_type(%0#1) : (memref<8xf32>) -> !exec.type<memref<8xf32>>
  %3 = exec.load %x : memref<4xf32> -> memref<4xf32>
  %4 = exec.get_type(%3) : (memref<4xf32>) -> !exec.type<memref<4xf32>>
  %5 = exec.get_type(%x) : (memref<4xf32>) -> !exec.type<memref<4xf32>>
  exec.call<@use>(%1, %2, %4, %5) {output_intents = []} : (!exec.type<memref<4xf32>>, !exec.type<memref<8xf32>>, !exec.type<memref<4xf32>>, !exec.type<memref<4xf32>>) -> ()
  exec.return
}

// -----

// A copy writes its destination (intent out). The new query keeps the
// declared type of the old one, which its users expect.
// CHECK-LABEL: exec.function @type_of_a_copy
// CHECK-NEXT:    exec.copy
// CHECK-NEXT:    %[[T:.*]] = exec.get_type(%arg1) : (memref<4xf32>) -> !exec.type<memref<?xf32>>
// CHECK-NEXT:    exec.alloc(%[[T]]) : (!exec.type<memref<?xf32>>) -> memref<?xf32>
exec.function @type_of_a_copy(%a: memref<4xf32>, %b: memref<4xf32>) {
  %0 = exec.copy(%a) outs = (%b) : (memref<4xf32>, memref<4xf32>) -> memref<4xf32>
  %1 = exec.get_type(%0) : (memref<4xf32>) -> !exec.type<memref<?xf32>>
  %2 = exec.alloc(%1) : (!exec.type<memref<?xf32>>) -> memref<?xf32>
  exec.call<@use>(%2) {output_intents = []} : (memref<?xf32>) -> ()
  exec.return
}

// -----

// Equal scalars are one constant.
// CHECK-LABEL: exec.function @scalars
// CHECK-NEXT:    %[[C:.*]] = exec.scalar 3 : i32
// CHECK-NEXT:    exec.call<@use>(%[[C]], %[[C]])
exec.function @scalars() {
  %0 = exec.scalar 3 : i32
  %1 = exec.scalar 3 : i32
  exec.call<@use>(%0, %1) {output_intents = []} : (i32, i32) -> ()
  exec.return
}
