// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s -mlir-print-local-scope | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s -canonicalize | FileCheck %s --check-prefix=DCE
// RUN: tarsel-opt %s -mlir-print-local-scope | FileCheck %s --check-prefix=LOCAL
// RUN: tarsel-opt %s -mlir-print-op-generic | FileCheck %s --check-prefix=GENERIC

// The record and value ops print their operand in parentheses, then the id
// or the variable; a printed module hoists files, compile units,
// subprograms and variables into aliases.

// CHECK-DAG: #[[FILE:file[0-9]*]] = #debuginfo.file<filename = "a.py", directory = "src", sha256Sum = "00">
// CHECK-DAG: #[[CU:compile_unit[0-9]*]] = #debuginfo.compile_unit<sourceLanguage = "py", file = #[[FILE]], producer = "p", optimized = false, flags = "">
// CHECK-DAG: #[[SP:subprogram[0-9]*]] = #debuginfo.subprogram<compileUnit = #[[CU]], file = #[[FILE]], name = "f", linkageName = "f"> : !debuginfo.unresolved<(tensor<2xf32>) -> ()>
// CHECK-DAG: #[[VAR:local_variable[0-9]*]] = #debuginfo.local_variable<name = "x", line = #{{loc[0-9]*}}, scope = @f, alignInBits = 0> : !debuginfo.unresolved<tensor<2xf32>>

#file = #debuginfo.file<filename = "a.py", directory = "src", sha256Sum = "00">
#cu = #debuginfo.compile_unit<sourceLanguage = "py", file = #file, producer = "p", optimized = false, flags = "">
#sp = #debuginfo.subprogram<compileUnit = #cu, file = #file, name = "f", linkageName = "f"> : !debuginfo.unresolved<(tensor<2xf32>) -> ()>
#var = #debuginfo.local_variable<name = "x", line = loc("src/a.py":2:3), scope = @f, alignInBits = 0> : !debuginfo.unresolved<tensor<2xf32>>

// CHECK: module attributes {t.scope = #[[SP]]}
module attributes {t.scope = #sp} {
// CHECK-LABEL: func.func @f
// CHECK-SAME: (%[[X:.*]]: tensor<2xf32>)
func.func @f(%x: tensor<2xf32>) {
  // CHECK-NEXT: debuginfo.record(%[[X]] : tensor<2xf32>) 7{{$}}
  debuginfo.record(%x : tensor<2xf32>) 7
  // Other attributes survive in the dictionary; `id` never goes there.
  // CHECK-NEXT: debuginfo.record(%[[X]] : tensor<2xf32>) 18446744073709551615 {note = "max"}{{$}}
  debuginfo.record ( %x : tensor<2xf32> ) 18446744073709551615 {note = "max"}
  // CHECK-NEXT: debuginfo.value(%[[X]] : tensor<2xf32>) #[[VAR]]{{$}}
  debuginfo.value(%x : tensor<2xf32>) #var
  // The variable may also be written in full or as its bare list plus type.
  // CHECK-NEXT: debuginfo.value(%[[X]] : tensor<2xf32>) #[[VAR]] {note = 1 : i64}{{$}}
  debuginfo.value(%x : tensor<2xf32>) #debuginfo.local_variable<name = "x", line = loc("src/a.py":2:3), scope = @f, alignInBits = 0> : !debuginfo.unresolved<tensor<2xf32>> {note = 1}
  return
} loc(#debuginfo.location<loc("src/a.py":1:1) in #sp>)
}

// Neither op is dead code, although neither has a result.
// DCE-LABEL: func.func @f
// DCE-NEXT: debuginfo.record
// DCE-NEXT: debuginfo.record
// DCE-NEXT: debuginfo.value
// DCE-NEXT: debuginfo.value
// DCE-NEXT: return

// Without aliases the variable is written in full, so that its type stays.
// LOCAL: debuginfo.value(%{{.*}} : tensor<2xf32>) #debuginfo.local_variable<name = "x", line = loc("src/a.py":2:3), scope = @f, alignInBits = 0> : !debuginfo.unresolved<tensor<2xf32>>{{$}}

// The inherent attributes are properties.
// GENERIC: "debuginfo.record"(%{{.*}}) <{id = 7 : ui64}> : (tensor<2xf32>) -> ()
// GENERIC: "debuginfo.record"(%{{.*}}) <{id = 18446744073709551615 : ui64}> {note = "max"} : (tensor<2xf32>) -> ()
// GENERIC: "debuginfo.value"(%{{.*}}) <{variable = #{{local_variable[0-9]*}}}> : (tensor<2xf32>) -> ()
