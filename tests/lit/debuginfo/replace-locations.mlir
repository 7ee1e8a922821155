// RUN: rm -rf %t && mkdir -p %t/a && printf abc > %t/a/b.py && mkfifo %t/fifo
// RUN: cd %t && tarsel-opt %s -split-input-file --allow-unregistered-dialect --replace-locations-with-debuginfo -mlir-print-debuginfo -mlir-print-local-scope | FileCheck %s
// RUN: cd %t && tarsel-opt %s -split-input-file --allow-unregistered-dialect --replace-locations-with-debuginfo=apply-if-debug-info-present -mlir-print-debuginfo -mlir-print-local-scope | FileCheck %s --check-prefix=PRESENT

// An unnamed module: the function gets a subprogram of the module's compile
// unit, its body ops a reference to the function, its arguments the unit
// scope (no named symbol around the function). The source file is hashed.
// CHECK-LABEL: func.func @f(
// CHECK-SAME: loc(#debuginfo.location<loc("a/b.py":1:1) in unit>)
// CHECK: "test.op"{{.*}}loc(#debuginfo.location<loc("a/b.py":3:4) in @f>)
// CHECK: } loc(#debuginfo.location<loc("a/b.py":2:1) in #debuginfo.subprogram<compileUnit = #debuginfo.compile_unit<sourceLanguage = "mlir", file = <filename = "{{.*}}replace-locations.mlir", {{.*}}>, producer = "QUIB", optimized = false, flags = "", allFiles = <filename = "b.py", directory = "a", sha256Sum = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad">>, file = <filename = "b.py", directory = "a", sha256Sum = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad">, name = "f", linkageName = "f"> : !debuginfo.unresolved<(i32) -> i32>>)
// Without any debug-info location in the module the option leaves it alone.
// PRESENT-LABEL: func.func @f(
// PRESENT-SAME: loc("a/b.py":1:1)
// PRESENT: "test.op"{{.*}}loc("a/b.py":3:4)
module {
  func.func @f(%x: i32 loc("a/b.py":1:1)) -> i32 {
    %0 = "test.op"(%x) : (i32) -> i32 loc("a/b.py":3:4)
    return %0 : i32 loc("a/b.py":5:1)
  } loc("a/b.py":2:1)
}

// -----

// A named module: the subprogram refers to the module by name, the module
// carries the compile unit, and the arguments of @g get the module's name.
// A FIFO named by a location is never opened (empty digest), and a path
// with a doubled separator is split so that it joins back unchanged.
// CHECK-LABEL: module @m
// CHECK: func.func @g(
// CHECK-SAME: loc(#debuginfo.location<loc("a//b.py":1:1) in @m>)
// CHECK: "test.op"() : () -> () loc(#debuginfo.location<loc("fifo":7:1) in @g>)
// CHECK: } loc(#debuginfo.location<loc("a//b.py":2:1) in #debuginfo.subprogram<compileUnit = @m, file = <filename = "b.py", directory = "a//", sha256Sum = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad">, name = "g", linkageName = "g"> : !debuginfo.unresolved<(i32) -> ()>>)
// CHECK: } loc(#debuginfo.location<{{.*}} in #debuginfo.compile_unit<sourceLanguage = "mlir", {{.*}}allFiles = <filename = "fifo", directory = "", sha256Sum = "">, <filename = "x.py", directory = "", sha256Sum = "">, <filename = "b.py", directory = "a//", sha256Sum = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad">>>)
// With one debug-info location present the option converts the rest.
// PRESENT-LABEL: module @m
// PRESENT: "test.op"() : () -> () loc(#debuginfo.location<loc("fifo":7:1) in @g>)
// PRESENT: "test.op"() : () -> () loc(#debuginfo.location<loc("x.py":1:2) in unit>)
module @m {
  func.func @g(%x: i32 loc("a//b.py":1:1)) {
    "test.op"() : () -> () loc("fifo":7:1)
    "test.op"() : () -> () loc(#debuginfo.location<loc("x.py":1:2) in unit>)
    return loc("a//b.py":3:1)
  } loc("a//b.py":2:1)
}

// -----

// Name locations become metadata entries; a call site keeps its callee; an
// unknown location takes the start of its function's file; op ids and a
// call stack inside a fused location become entries of its first location.
// CHECK-LABEL: func.func @h
// CHECK-NEXT: loc(#debuginfo.location<loc("12":0:0) in @h metadata = [<"layer": 12 : ui32>]>)
// CHECK-NEXT: loc(#debuginfo.location<loc("x12":0:0) in @h metadata = [<"layer": "x12">]>)
// CHECK-NEXT: loc(#debuginfo.location<loc("4294967296":0:0) in @h metadata = [<"layer": "4294967296">]>)
// CHECK-NEXT: loc(#debuginfo.location<loc("callee.py":1:1) in @h>)
// CHECK-NEXT: loc(#debuginfo.location<loc("a/b.py":0:0) in @h>)
// CHECK-NEXT: loc(#debuginfo.location<loc("a/b.py":9:1) in @h metadata = [<"op_id": {type = "t", value = 7 : ui64}>, <"call_stack": ["main", "fn.py"]>]>)
// CHECK-NEXT: loc(#debuginfo.location<loc("a/b.py":9:1) in @h fused with [<loc("a/b.py":10:1) in @h>]>)
module {
  func.func @h() {
    "test.op"() : () -> () loc("layer"("12":0:0))
    "test.op"() : () -> () loc("layer"("x12":0:0))
    "test.op"() : () -> () loc("layer"("4294967296":0:0))
    "test.op"() : () -> () loc(callsite("callee.py":1:1 at "caller.py":2:2))
    "test.op"() : () -> () loc(unknown)
    "test.op"() : () -> () loc(fused["a/b.py":9:1, "t"("op_id":7:0), fused<"call_stack">["main"("m.py":1:1), "fn.py":2:2]])
    "test.op"() : () -> () loc(fused["a/b.py":9:1, "a/b.py":10:1])
    return
  } loc("a/b.py":1:1)
}
