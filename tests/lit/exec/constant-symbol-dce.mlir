// RUN: tarsel-opt %s --symbol-dce | FileCheck %s

// A private constant nobody names goes; a public one, and a private one that
// a buffer names, stay.
// CHECK:     exec.const @public 1 : i32
// CHECK-NOT: @unused
// CHECK:     exec.const @used 3 : i32 {sym_visibility = "private"}
exec.const @public 1 : i32
exec.const @unused 2 : i32 {sym_visibility = "private"}
exec.const @used 3 : i32 {sym_visibility = "private"}

// CHECK: exec.alloc_const @used : i32
exec.function @f() {
  %0 = exec.alloc_const @used : i32
  exec.call<@use>(%0) {output_intents = []} : (i32) -> ()
  exec.return
}
