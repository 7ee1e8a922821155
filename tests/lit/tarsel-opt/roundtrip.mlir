// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s -canonicalize | FileCheck %s --check-prefix=CANON
// RUN: not tarsel-opt %s --no-such-pass 2>&1 | FileCheck %s --check-prefix=BADPASS

// CHECK-LABEL: func.func @add
// CHECK-SAME: (%[[A:.*]]: i32, %[[B:.*]]: i32) -> i32
// CHECK: %[[S:.*]] = arith.addi %[[A]], %[[B]] : i32
// CHECK: return %[[S]] : i32
func.func @add(%a: i32, %b: i32) -> i32 {
  %s = arith.addi %a, %b : i32
  return %s : i32
}

// CANON-LABEL: func.func @fold
// CANON: %[[C:.*]] = arith.constant 5 : i32
// CANON: return %[[C]]
func.func @fold() -> i32 {
  %c2 = arith.constant 2 : i32
  %c3 = arith.constant 3 : i32
  %s = arith.addi %c2, %c3 : i32
  return %s : i32
}

// BADPASS: Unknown command line argument '--no-such-pass'
