// RUN: tarsel-opt %s -split-input-file -verify-diagnostics --verify-unique-debuginfo-record-ops | FileCheck %s

// CHECK-LABEL: func.func @unique
// CHECK-COUNT-2: debuginfo.record
func.func @unique(%x: i32) {
  debuginfo.record(%x : i32) 1
  debuginfo.record(%x : i32) 2
  return
}

// -----

func.func @duplicate(%x: i32) {
  // expected-note @+1 {{previous op here}}
  debuginfo.record(%x : i32) 1
  debuginfo.record(%x : i32) 2
  // expected-error @+1 {{Duplicate RecordOp id: 1}}
  debuginfo.record(%x : i32) 1
  return
}
