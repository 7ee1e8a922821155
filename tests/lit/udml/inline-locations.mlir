// RUN: tarsel-opt %s -split-input-file --allow-unregistered-dialect -inline -mlir-print-debuginfo -mlir-print-local-scope 2>/dev/null | FileCheck %s
// RUN: tarsel-opt %s -split-input-file --allow-unregistered-dialect -inline 2>&1 >/dev/null | FileCheck %s --check-prefix=DIAG

// The inliner hands every inlined op over at a call site of the call's
// location. An op with a debug-info location gets the call's location
// appended to its inlining chain; an op that already stood at a call site
// takes its own translated caller as the call location.
udml.func @ext()
udml.func @callee() attributes {sym_visibility = "private"} {
  udml.call @ext() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in unit inlined at <loc("b.py":2:2) in unit>>)
  udml.call @ext() : () -> () loc(callsite("inner.py":4:4 at "outer.py":5:5))
  udml.return
}

// CHECK-LABEL: udml.func @caller
// CHECK-NEXT: call @ext() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in unit inlined at <loc("b.py":2:2) in unit inlined at <loc("c.py":3:3) in unit>>>)
// CHECK-NEXT: call @ext() : () -> () loc(#debuginfo.location<loc("inner.py":4:4) in @caller inlined at <loc("outer.py":5:5) in @caller>>)
udml.func @caller() {
  udml.call @callee() : () -> () loc(#debuginfo.location<loc("c.py":3:3) in unit>)
  udml.return
}

// -----

// A call whose location is neither a debug-info location nor translatable
// (a metadata-only location): the caller part fails to translate, and each
// inlined op is reported and keeps the location it arrived with.
udml.func @ext()
udml.func @callee() attributes {sym_visibility = "private"} {
  udml.call @ext() : () -> () loc("a.py":1:1)
  udml.return
}

// DIAG: unknown location type #debuginfo.metadata.location
// DIAG: a.py:1:1: error: call doesn't have a DebugInfo location
// CHECK-LABEL: udml.func @metadata_call
// CHECK-NEXT: call @ext() : () -> () loc("a.py":1:1)
udml.func @metadata_call() {
  udml.call @callee() : () -> () loc(#debuginfo.metadata.location<<"op_id": 1>>)
  udml.return
}

// -----

// Without the debug-info dialect in the context nothing is rewritten.
udml.func @ext()
udml.func @callee() attributes {sym_visibility = "private"} {
  udml.call @ext() : () -> () loc("a.py":1:1)
  udml.return
}

// CHECK-LABEL: udml.func @no_debug_info
// CHECK-NEXT: call @ext() : () -> () loc(callsite("a.py":1:1 at "c.py":3:3))
udml.func @no_debug_info() {
  udml.call @callee() : () -> () loc("c.py":3:3)
  udml.return
}
