// RUN: tarsel-opt %s -split-input-file -canonicalize -cse | FileCheck %s

// A copy writes its destination: one whose result nobody uses stays when
// the destination is read afterwards.
// CHECK-LABEL: exec.function @unused_copy
// CHECK-NEXT:    exec.copy(%arg0) outs = (%arg1)
// CHECK-NEXT:    exec.call<@use>(%arg1)
exec.function @unused_copy(%a: memref<4xf32>, %b: memref<4xf32>) {
  %0 = exec.copy(%a) outs = (%b) : (memref<4xf32>, memref<4xf32>) -> memref<4xf32>
  exec.call<@use>(%b) {output_intents = []} : (memref<4xf32>) -> ()
  exec.return
}

// -----

// A load reads its source: two loads with a copy into the source between
// them stay apart; two loads with nothing between them are one value.
// CHECK-LABEL: exec.function @loads_around_a_write
// CHECK-NEXT:    %[[L0:.*]] = exec.load %arg0
// CHECK-NEXT:    exec.copy(%arg1) outs = (%arg0)
// CHECK-NEXT:    %[[L1:.*]] = exec.load %arg0
// CHECK-NEXT:    exec.call<@use>(%[[L0]], %[[L1]], %[[L1]])
exec.function @loads_around_a_write(%a: memref<4xf32>, %b: memref<4xf32>) {
  %0 = exec.load %a : memref<4xf32> -> memref<4xf32>
  %1 = exec.copy(%b) outs = (%a) : (memref<4xf32>, memref<4xf32>) -> memref<4xf32>
  %2 = exec.load %a : memref<4xf32> -> memref<4xf32>
  %3 = exec.load %a : memref<4xf32> -> memref<4xf32>
  exec.call<@use>(%0, %2, %3) {output_intents = []} : (memref<4xf32>, memref<4xf32>, memref<4xf32>) -> ()
  exec.return
}

// -----

// An unused load has nothing to do.
// CHECK-LABEL: exec.function @unused_load
// CHECK-NEXT:    exec.return
exec.function @unused_load(%a: memref<4xf32>) {
  %0 = exec.load %a : memref<4xf32> -> memref<4xf32>
  exec.return
}

// -----

// A deallocation is not dead code.
// CHECK-LABEL: exec.function @dealloc_stays
// CHECK-NEXT:    exec.dealloc %arg0 : memref<4xf32>
exec.function @dealloc_stays(%a: memref<4xf32>) {
  exec.dealloc %a : memref<4xf32>
  exec.return
}
