// RUN: tarsel-opt %s --allow-unregistered-dialect --inline-debuginfo-location-scopes -mlir-print-debuginfo -mlir-print-local-scope 2>&1 | FileCheck %s

// A scope naming no symbol: a warning at the op, the unit scope, and a
// location without a usable file moves to "-"; a location with one keeps
// its reference.
// CHECK: q.py:1:1: warning: scope @nowhere could not be found, using a unit scope
// CHECK: warning: scope @nowhere could not be found, using a unit scope
// CHECK-LABEL: func.func @g
// CHECK: "test.op"() : () -> () loc(#debuginfo.location<loc("q.py":1:1) in @nowhere>)
// CHECK: "test.op"() : () -> () loc(#debuginfo.location<loc("-":0:0) in unit>)
func.func @g() {
  "test.op"() : () -> () loc(#debuginfo.location<loc("q.py":1:1) in @nowhere>)
  "test.op"() : () -> () loc(#debuginfo.location<loc("":0:0) in @nowhere>)
  return
}
