// RUN: tarsel-opt %s -allow-unregistered-dialect -mlir-print-debuginfo -mlir-print-local-scope | FileCheck %s
// RUN: tarsel-opt %s -allow-unregistered-dialect -mlir-print-debuginfo | tarsel-opt -allow-unregistered-dialect -mlir-print-debuginfo -mlir-print-local-scope | FileCheck %s
// RUN: tarsel-opt %s -allow-unregistered-dialect -mlir-print-debuginfo --emit-bytecode | tarsel-opt -allow-unregistered-dialect -mlir-print-debuginfo -mlir-print-local-scope | FileCheck %s
// RUN: tarsel-opt %s -allow-unregistered-dialect -mlir-print-debuginfo | FileCheck %s --check-prefix=ALIAS

// Debug locations stand where op locations stand. Their optional clauses
// print in the order inlined, fused, metadata, each only when it is there;
// nested locations and metadata entries print as their bare lists.

#file = #debuginfo.file<filename = "a.py", directory = "src", sha256Sum = "">
#file_trailing = #debuginfo.file<filename = "a.py", directory = "src/", sha256Sum = "">
#file_flat = #debuginfo.file<filename = "b.py", directory = "", sha256Sum = "">
#file_absolute = #debuginfo.file<filename = "/abs/c.py", directory = "src", sha256Sum = "">
#sp = #debuginfo.subprogram<compileUnit = @cu, file = #file, name = "f", linkageName = "f">
#sp_trailing = #debuginfo.subprogram<compileUnit = @cu, file = #file_trailing, name = "f", linkageName = "f">
#sp_flat = #debuginfo.subprogram<compileUnit = @cu, file = #file_flat, name = "f", linkageName = "f">
#sp_absolute = #debuginfo.subprogram<compileUnit = @cu, file = #file_absolute, name = "f", linkageName = "f">
#cu = #debuginfo.compile_unit<sourceLanguage = "py", file = #file, producer = "p", optimized = false, flags = "">

// CHECK-LABEL: func.func @scopes
func.func @scopes() {
  // A symbol or unit scope takes any source file.
  // CHECK: loc(#debuginfo.location<loc("anything.py":1:2) in @f::@g>)
  "test.op"() : () -> () loc(#debuginfo.location<loc("anything.py":1:2) in @f::@g>)
  // CHECK: loc(#debuginfo.location<loc("other.py":3:4) in unit>)
  "test.op"() : () -> () loc(#debuginfo.location<loc("other.py":3:4) in unit>)
  // A concrete scope takes the path of its file: directory and file name
  // joined by one separator, the file name alone without a directory or
  // when it is absolute.
  // CHECK: loc(#debuginfo.location<loc("src/a.py":1:2 to 3:4) in #debuginfo.subprogram<compileUnit = @cu, file = <filename = "a.py", directory = "src", sha256Sum = "">, name = "f", linkageName = "f">>)
  "test.op"() : () -> () loc(#debuginfo.location<loc("src/a.py":1:2 to 3:4) in #sp>)
  // CHECK: loc(#debuginfo.location<loc("src/a.py":1:2) in #debuginfo.subprogram<compileUnit = @cu, file = <filename = "a.py", directory = "src/", sha256Sum = "">
  "test.op"() : () -> () loc(#debuginfo.location<loc("src/a.py":1:2) in #sp_trailing>)
  // CHECK: loc(#debuginfo.location<loc("b.py":1:2) in #debuginfo.subprogram<compileUnit = @cu, file = <filename = "b.py", directory = "", sha256Sum = "">
  "test.op"() : () -> () loc(#debuginfo.location<loc("b.py":1:2) in #sp_flat>)
  // CHECK: loc(#debuginfo.location<loc("/abs/c.py":1:2) in #debuginfo.subprogram<compileUnit = @cu, file = <filename = "/abs/c.py", directory = "src", sha256Sum = "">
  "test.op"() : () -> () loc(#debuginfo.location<loc("/abs/c.py":1:2) in #sp_absolute>)
  // CHECK: loc(#debuginfo.location<loc("src/a.py":5:6) in #debuginfo.compile_unit<sourceLanguage = "py"
  "test.op"() : () -> () loc(#debuginfo.location<loc("src/a.py":5:6) in #cu>)
  return
}

// CHECK-LABEL: func.func @clauses
func.func @clauses() {
  // CHECK: loc(#debuginfo.location<loc("a.py":1:1) in @f inlined at <loc("b.py":2:2) in @g inlined at <loc("c.py":3:3) in unit>>>)
  "test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f inlined at <loc("b.py":2:2) in @g inlined at #debuginfo.location<loc("c.py":3:3) in unit>>>)
  // CHECK: loc(#debuginfo.location<loc("a.py":1:1) in @f fused with [<loc("b.py":2:2) in @g>, <loc("c.py":3:3) in unit>]>)
  "test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f fused with [<loc("b.py":2:2) in @g>, #debuginfo.location<loc("c.py":3:3) in unit>]>)
  // CHECK: loc(#debuginfo.location<loc("a.py":1:1) in @f metadata = [<"op_id": 7 : i64>, <"pair": "value">]>)
  "test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f metadata = [<"op_id": 7>, #debuginfo.metadata<"pair": "value">]>)
  // CHECK: loc(#debuginfo.location<loc("a.py":1:1) in @f inlined at <loc("b.py":2:2) in @g> fused with [<loc("c.py":3:3) in unit>] metadata = [<"op_id": 8 : i64>]>)
  "test.op"() : () -> () loc(#debuginfo.location<loc("a.py":1:1) in @f inlined at <loc("b.py":2:2) in @g> fused with [<loc("c.py":3:3) in unit>] metadata = [<"op_id": 8>]>)
  return
}

// CHECK-LABEL: func.func @metadata_location
func.func @metadata_location() {
  // CHECK: loc(#debuginfo.metadata.location<<"op_id": 1 : i64>, <"name": "x">>)
  "test.op"() : () -> () loc(#debuginfo.metadata.location<<"op_id": 1>, #debuginfo.metadata<"name": "x">>)
  // CHECK: loc(#debuginfo.metadata.location<<"op_id": 2 : i64>>)
  "test.op"() : () -> () loc(#debuginfo.metadata.location<<"op_id": 2>>)
  return
}

// With aliases, metadata entries and scopes are hoisted; locations take the
// printer's own location aliases.
// ALIAS-DAG: #[[SP:subprogram[0-9]*]] = #debuginfo.subprogram<compileUnit = @cu, file = #file, name = "f", linkageName = "f">
// ALIAS-DAG: #[[MD:metadata[0-9]*]] = #debuginfo.metadata<"op_id": 8 : i64>
// ALIAS-DAG: = #debuginfo.location<#{{loc[0-9]*}} in #[[SP]]>
// ALIAS-DAG: = #debuginfo.location<#{{loc[0-9]*}} in @f inlined at #{{loc[0-9]*}} fused with [#{{loc[0-9]*}}] metadata = [#[[MD]]]>
