// RUN: tarsel-opt %s -split-input-file -canonicalize | FileCheck %s
// RUN: tarsel-opt %s -split-input-file -canonicalize | tarsel-opt -split-input-file | FileCheck %s

// A view at offset 0 of its source's type is its source; another type or
// another offset keeps the view.
// CHECK-LABEL: exec.function @trivial_views
// CHECK-NEXT:    %[[ADAPTED:.*]] = exec.alloc_view(%arg0) {is_type_adaptation, offset = 0 : index} : (memref<4x8xf32>) -> memref<4xf32>
// CHECK-NEXT:    %[[OFFSET:.*]] = exec.alloc_view(%arg0) {offset = 4 : index} : (memref<4x8xf32>) -> memref<4x8xf32>
// CHECK-NEXT:    exec.call<@use>(%arg0, %[[ADAPTED]], %[[OFFSET]])
exec.function @trivial_views(%b: memref<4x8xf32>) {
  %0 = exec.alloc_view(%b) {offset = 0 : index} : (memref<4x8xf32>) -> memref<4x8xf32>
  %1 = exec.alloc_view(%b) {is_type_adaptation, offset = 0 : index} : (memref<4x8xf32>) -> memref<4xf32>
  %2 = exec.alloc_view(%b) {offset = 4 : index} : (memref<4x8xf32>) -> memref<4x8xf32>
  exec.call<@use>(%0, %1, %2) {output_intents = []} : (memref<4x8xf32>, memref<4xf32>, memref<4x8xf32>) -> ()
  exec.return
}

// -----

// A view at 8 of a view at 16 that keeps the type of its base is a view at
// 24 of the base; the inner view goes once nothing uses it.
// CHECK-LABEL: exec.function @combined_views
// CHECK-NEXT:    %[[V:.*]] = exec.alloc_view(%arg0) {offset = 24 : index} : (memref<64xf32>) -> memref<8xf32>
// CHECK-NEXT:    exec.call<@use>(%[[V]])
// CHECK-NEXT:    exec.return
exec.function @combined_views(%b: memref<64xf32>) {
  %0 = exec.alloc_view(%b) {offset = 16 : index} : (memref<64xf32>) -> memref<64xf32>
  %1 = exec.alloc_view(%0) {offset = 8 : index} : (memref<64xf32>) -> memref<8xf32>
  exec.call<@use>(%1) {output_intents = []} : (memref<8xf32>) -> ()
  exec.return
}

// -----

// The sum of the offsets saturates instead of wrapping.
// CHECK-LABEL: exec.function @combined_offsets_saturate
// CHECK-NEXT:    exec.alloc_view(%arg0) {offset = 9223372036854775807 : index} : (memref<64xf32>) -> memref<8xf32>
exec.function @combined_offsets_saturate(%b: memref<64xf32>) {
  %0 = exec.alloc_view(%b) {offset = 9223372036854775800 : index} : (memref<64xf32>) -> memref<64xf32>
  %1 = exec.alloc_view(%0) {offset = 100 : index} : (memref<64xf32>) -> memref<8xf32>
  exec.call<@use>(%1) {output_intents = []} : (memref<8xf32>) -> ()
  exec.return
}

// -----

// An inner view that changes the type does not fold.
// CHECK-LABEL: exec.function @views_of_another_type
// CHECK-NEXT:    %[[INNER:.*]] = exec.alloc_view(%arg0) {offset = 16 : index} : (memref<64xf32>) -> memref<32xf32>
// CHECK-NEXT:    exec.alloc_view(%[[INNER]]) {offset = 8 : index} : (memref<32xf32>) -> memref<8xf32>
exec.function @views_of_another_type(%b: memref<64xf32>) {
  %0 = exec.alloc_view(%b) {offset = 16 : index} : (memref<64xf32>) -> memref<32xf32>
  %1 = exec.alloc_view(%0) {offset = 8 : index} : (memref<32xf32>) -> memref<8xf32>
  exec.call<@use>(%1) {output_intents = []} : (memref<8xf32>) -> ()
  exec.return
}

// -----

// A view of an allocation nothing else uses is an allocation of its own.
// CHECK-LABEL: exec.function @view_of_single_use_alloc
// CHECK-NEXT:    %[[A:.*]] = exec.alloc() : () -> memref<8x8xf32>
// CHECK-NEXT:    exec.call<@use>(%[[A]])
// CHECK-NEXT:    exec.return
exec.function @view_of_single_use_alloc() {
  %0 = exec.alloc() : () -> memref<1024xi8>
  %1 = exec.alloc_view(%0) {offset = 256 : index} : (memref<1024xi8>) -> memref<8x8xf32>
  exec.call<@use>(%1) {output_intents = []} : (memref<8x8xf32>) -> ()
  exec.return
}

// -----

// CHECK-LABEL: exec.function @view_of_shared_alloc
// CHECK-NEXT:    %[[A:.*]] = exec.alloc() : () -> memref<1024xi8>
// CHECK-NEXT:    %[[V:.*]] = exec.alloc_view(%[[A]]) {offset = 256 : index}
// CHECK-NEXT:    exec.call<@use>(%[[A]], %[[V]])
exec.function @view_of_shared_alloc() {
  %0 = exec.alloc() : () -> memref<1024xi8>
  %1 = exec.alloc_view(%0) {offset = 256 : index} : (memref<1024xi8>) -> memref<8x8xf32>
  exec.call<@use>(%0, %1) {output_intents = []} : (memref<1024xi8>, memref<8x8xf32>) -> ()
  exec.return
}

// -----

// A view whose type has no static shape would need a runtime shape that an
// operand-less allocation lacks, so it stays a view.
// CHECK-LABEL: exec.function @dynamic_view_of_single_use_alloc
// CHECK-NEXT:    %[[A:.*]] = exec.alloc(%arg0) : (!exec.type<memref<?x8xf32>>) -> memref<?x8xf32>
// CHECK-NEXT:    %[[V:.*]] = exec.alloc_view(%[[A]]) {is_type_adaptation, offset = 0 : index} : (memref<?x8xf32>) -> memref<?x8x2xf32>
// CHECK-NEXT:    exec.call<@use>(%[[V]])
exec.function @dynamic_view_of_single_use_alloc(%t: !exec.type<memref<?x8xf32>>) {
  %0 = exec.alloc(%t) : (!exec.type<memref<?x8xf32>>) -> memref<?x8xf32>
  %1 = exec.alloc_view(%0) {is_type_adaptation, offset = 0 : index} : (memref<?x8xf32>) -> memref<?x8x2xf32>
  exec.call<@use>(%1) {output_intents = []} : (memref<?x8x2xf32>) -> ()
  exec.return
}

// -----

// Unused allocations go; a used one stays.
// CHECK-LABEL: exec.function @unused_allocs
// CHECK-NEXT:    %[[A:.*]] = exec.alloc() : () -> memref<4xf32>
// CHECK-NEXT:    exec.call<@use>(%[[A]])
// CHECK-NEXT:    exec.return
exec.function @unused_allocs(%t: !exec.type<memref<?xf32>>) {
  %0 = exec.alloc() : () -> memref<4xf32>
  %1 = exec.alloc(%t) : (!exec.type<memref<?xf32>>) -> memref<?xf32>
  %2 = exec.alloc() : () -> !exec.context<"k">
  exec.call<@use>(%0) {output_intents = []} : (memref<4xf32>) -> ()
  exec.return
}
