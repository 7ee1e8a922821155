// RUN: not tarsel-opt %s 2>&1 | FileCheck %s

// CHECK: error: 'arith.addi' op requires the same type for all operands and results
func.func @mismatch(%a: i32, %b: i64) -> i32 {
  %s = "arith.addi"(%a, %b) : (i32, i64) -> i32
  return %s : i32
}
