// RUN: tarsel-opt %s --allow-unregistered-dialect --replace-locations-with-debuginfo --inline-debuginfo-location-scopes -mlir-print-debuginfo -mlir-print-local-scope | FileCheck %s

// A named module: the subprogram's compile unit, a reference to the module,
// becomes the module's compile unit; body ops whose file is the function's
// get the subprogram as scope, others keep their reference.
// CHECK-LABEL: module @m
// CHECK: "test.op"() : () -> () loc(#debuginfo.location<loc("m.py":3:4) in #debuginfo.subprogram<compileUnit = #debuginfo.compile_unit<sourceLanguage = "mlir", {{.*}}>, file = <filename = "m.py", directory = "", sha256Sum = "">, name = "f", linkageName = "f"> : !debuginfo.unresolved<() -> ()>>)
// CHECK: "test.op"() : () -> () loc(#debuginfo.location<loc("other.py":1:1) in @f>)
// An IR snapshot position moves to the start of the scope's file and stays
// as metadata.
// CHECK: "test.op"() : () -> () loc(#debuginfo.location<loc("m.py":0:0) in #debuginfo.subprogram<{{.*}}name = "f"{{.*}}> metadata = [<"snapshot_location": loc("dump/mlir_snapshot.mlir":40:3)>]>)
// CHECK: } loc(#debuginfo.location<loc("m.py":1:1) in #debuginfo.subprogram<compileUnit = #debuginfo.compile_unit<sourceLanguage = "mlir"
module @m {
  func.func @f() {
    "test.op"() : () -> () loc("m.py":3:4)
    "test.op"() : () -> () loc("other.py":1:1)
    "test.op"() : () -> () loc("dump/mlir_snapshot.mlir":40:3)
    return loc("m.py":5:1)
  } loc("m.py":1:1)
}
