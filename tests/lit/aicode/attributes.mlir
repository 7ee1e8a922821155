// RUN: tarsel-opt %s --mlir-print-debuginfo | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-debuginfo | tarsel-opt --mlir-print-debuginfo | FileCheck %s

// The generic value attributes and the versioned debug information print in
// their declaration order, without aliases, and read back unchanged.

// CHECK-LABEL: module attributes
module attributes {
  // An integer fits its value to the width: a signed 255 in 8 bits is -1 and
  // an unsigned 256 is 0; "32 bit" and "32bit" read alike.
  // CHECK-SAME: t.k00_i32 = #aicode.serialization.integer<(32bit signed) -5>
  t.k00_i32 = #aicode.serialization.integer<(32 bit signed) -5>,
  // CHECK-SAME: t.k01_i8 = #aicode.serialization.integer<(8bit signed) -1>
  t.k01_i8 = #aicode.serialization.integer<(8bit signed) 255>,
  // CHECK-SAME: t.k02_u64 = #aicode.serialization.integer<(64bit unsigned) 18446744073709551615>
  t.k02_u64 = #aicode.serialization.integer<(64bit unsigned) 0xFFFFFFFFFFFFFFFF>,
  // CHECK-SAME: t.k03_u8 = #aicode.serialization.integer<(8bit unsigned) 0>
  t.k03_u8 = #aicode.serialization.integer<(8bit unsigned) 256>,
  // CHECK-SAME: t.k04_a0 = #aicode.serialization.array<>
  t.k04_a0 = #aicode.serialization.array<>,
  // CHECK-SAME: t.k05_a2 = #aicode.serialization.array<[1 : i32, #aicode.serialization.string<"x\0Ay">]>
  t.k05_a2 = #aicode.serialization.array<[1 : i32, #aicode.serialization.string<"x\0Ay">]>,
  // Dictionary entries are opaque attributes in their short form, kept in
  // the order given.
  // CHECK-SAME: t.k06_d = #aicode.serialization.dictionary<{<"z" = [1 : i32, unit]>, <"a">}>
  t.k06_d = #aicode.serialization.dictionary<{<"z" = [1 : i32, unit]>, #aicode.serialization.opaque<"a">}>,
  // CHECK-SAME: t.k07_d0 = #aicode.serialization.dictionary<>
  t.k07_d0 = #aicode.serialization.dictionary<>,
  // A struct's keys read in any order and print in declaration order.
  // CHECK-SAME: t.k08_src = #aicode.debuginfo.source_location_v1<file = <filename = "a.py", directory = "/src", sha256Sum = "00ff">, startLine = 1, startColumn = 2, endLine = 3, endColumn = 4294967295>
  t.k08_src = #aicode.debuginfo.source_location_v1<endColumn = 4294967295, file = #aicode.debuginfo.file_v1<sha256Sum = "00ff", filename = "a.py", directory = "/src">, startColumn = 2, endLine = 3, startLine = 1>,
  // A compile unit without files leaves the key out; `optimized` reads 1 as
  // true.
  // CHECK-SAME: t.k09_u0 = #aicode.debuginfo.compile_unit_v1<sourceLanguage = "py", file = <filename = "a.py", directory = "", sha256Sum = "">, producer = "p", optimized = true, flags = "-O">
  t.k09_u0 = #aicode.debuginfo.compile_unit_v1<sourceLanguage = "py", file = <filename = "a.py", directory = "", sha256Sum = "">, producer = "p", optimized = 1, flags = "-O">,
  // CHECK-SAME: t.k10_u2 = #aicode.debuginfo.compile_unit_v1<sourceLanguage = "py", file = <filename = "a.py", directory = "", sha256Sum = "">, producer = "p", optimized = false, flags = "", allFiles = <filename = "b.py", directory = "", sha256Sum = "">, <filename = "c.py", directory = "", sha256Sum = "">>
  t.k10_u2 = #aicode.debuginfo.compile_unit_v1<optimized = false, flags = "", sourceLanguage = "py", file = <filename = "a.py", directory = "", sha256Sum = "">, producer = "p", allFiles = <filename = "b.py", directory = "", sha256Sum = "">, #aicode.debuginfo.file_v1<filename = "c.py", directory = "", sha256Sum = "">>,
  // Metadata data read in body or full form.
  // CHECK-SAME: t.k11_m = #aicode.debuginfo.metadata_v1<"k": <value = 3 : ui32>>
  t.k11_m = #aicode.debuginfo.metadata_v1<"k" : #aicode.debuginfo.metadata_data_v1<value = 3 : ui32>>,
  // Several subprogram flags print quoted, one bare, none not at all.
  // CHECK-SAME: t.k12_s = #aicode.debuginfo.subprogram_v1<typeAttr = i32, compileUnit = unit, file = <filename = "a.py", directory = "", sha256Sum = "">, name = "f", linkageName = "", flags = "Definition|Optimized">
  t.k12_s = #aicode.debuginfo.subprogram_v1<typeAttr = i32, compileUnit = unit, file = <filename = "a.py", directory = "", sha256Sum = "">, name = "f", linkageName = "", flags = "Definition | Optimized">,
  // CHECK-SAME: t.k13_s1 = #aicode.debuginfo.subprogram_v1<typeAttr = none, compileUnit = #aicode.debuginfo.compile_unit_v1<sourceLanguage = "py", file = <filename = "a.py", directory = "", sha256Sum = "">, producer = "", optimized = false, flags = "">, file = <filename = "a.py", directory = "", sha256Sum = "">, name = "g", linkageName = "g1", flags = Definition>
  t.k13_s1 = #aicode.debuginfo.subprogram_v1<flags = Definition, typeAttr = none, compileUnit = #aicode.debuginfo.compile_unit_v1<sourceLanguage = "py", file = <filename = "a.py", directory = "", sha256Sum = "">, producer = "", optimized = 0, flags = "">, file = <filename = "a.py", directory = "", sha256Sum = "">, name = "g", linkageName = "g1">,
  // CHECK-SAME: t.k14_s0 = #aicode.debuginfo.subprogram_v1<typeAttr = i32, compileUnit = unit, file = <filename = "a.py", directory = "", sha256Sum = "">, name = "h", linkageName = "">
  t.k14_s0 = #aicode.debuginfo.subprogram_v1<typeAttr = i32, compileUnit = unit, file = <filename = "a.py", directory = "", sha256Sum = "">, name = "h", linkageName = "">
} {
  // Locations stand as operation locations, nested through `inlinedAt` and
  // carrying metadata; a list key comes last.
  // CHECK: return loc(#[[CALLEE:loc[0-9]*]])
  // CHECK: loc(#[[META:loc[0-9]*]])
  // CHECK-DAG: #[[META]] = #aicode.debuginfo.metadata_location_v1<[<"a": <value = "x">>, <"b": <value = 1 : ui8>>]>
  // CHECK-DAG: #[[SITE:loc[0-9]*]] = #aicode.debuginfo.location_v1<src = <file = <filename = "b.py", directory = "", sha256Sum = "">, startLine = 7, startColumn = 1, endLine = 0, endColumn = 0>, scope = unit>
  // CHECK-DAG: #[[CALLEE]] = #aicode.debuginfo.location_v1<src = <file = <filename = "a.py", directory = "", sha256Sum = "">, startLine = 1, startColumn = 2, endLine = 0, endColumn = 0>, scope = unit, inlinedAt = #[[SITE]], metadata = <"op_id": <value = 3 : ui32>>>
  func.func @f() {
    return loc(#aicode.debuginfo.location_v1<scope = unit, src = <file = <filename = "a.py", directory = "", sha256Sum = "">, startLine = 1, startColumn = 2, endLine = 0, endColumn = 0>, inlinedAt = <src = <file = <filename = "b.py", directory = "", sha256Sum = "">, startLine = 7, startColumn = 1, endLine = 0, endColumn = 0>, scope = unit>, metadata = <"op_id": <value = 3 : ui32>>>)
  } loc(#aicode.debuginfo.metadata_location_v1<[<"a": <value = "x">>, #aicode.debuginfo.metadata_v1<"b": <value = 1 : ui8>>]>)
}
