// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// Metadata attributes print in declaration order with their defaults left
// out, are hoisted into aliases named after their mnemonics, and read back
// from every printed form.

// A file written with its entries in any order is one attribute.
// CHECK-DAG: #[[FILE:file[0-9]*]] = #debuginfo.file<filename = "a.py", directory = "src", sha256Sum = "00ff">
// CHECK-DAG: #[[OTHER:file[0-9]*]] = #debuginfo.file<filename = "b.py", directory = "", sha256Sum = "">
#a = #debuginfo.file<filename = "a.py", directory = "src", sha256Sum = "00ff">
#b = #debuginfo.file<sha256Sum = "00ff", filename = "a.py", directory = "src">
#c = #debuginfo.file<directory = "", sha256Sum = "", filename = "b.py">

// Without files the compile unit prints no `allFiles`; with files they come
// last, without brackets, in any of the three forms of a file. `optimized` reads 1 as true.
// CHECK-DAG: #[[CU:compile_unit[0-9]*]] = #debuginfo.compile_unit<sourceLanguage = "python", file = #[[FILE]], producer = "tool", optimized = false, flags = "-O0">
// CHECK-DAG: #[[CU_ALL:compile_unit[0-9]*]] = #debuginfo.compile_unit<sourceLanguage = "python", file = #[[FILE]], producer = "tool", optimized = true, flags = "", allFiles = #[[FILE]], #[[OTHER]]>
#cu = #debuginfo.compile_unit<sourceLanguage = "python", file = #a, producer = "tool", optimized = false, flags = "-O0">
#cu_all = #debuginfo.compile_unit<sourceLanguage = "python", file = #debuginfo.file<filename = "a.py", directory = "src", sha256Sum = "00ff">, producer = "tool", optimized = 1, flags = "", allFiles = #a, <filename = "b.py", directory = "", sha256Sum = "">>

// Subprograms: flags 0 print nothing, one keyword bare, several quoted; the
// type follows the body unless it is none. The compile unit may be a symbol,
// a compile unit or another scope.
// CHECK-DAG: #[[SP:subprogram[0-9]*]] = #debuginfo.subprogram<compileUnit = @unit, file = #[[FILE]], name = "f", linkageName = "_f">{{$}}
// CHECK-DAG: #[[SP_CU:subprogram[0-9]*]] = #debuginfo.subprogram<compileUnit = #[[CU]], file = #[[FILE]], name = "g", linkageName = "_g", flags = Definition> : !debuginfo.unresolved<(tensor<2xf32>) -> ()>
// CHECK-DAG: #[[SP_FLAGS:subprogram[0-9]*]] = #debuginfo.subprogram<compileUnit = unit, file = #[[FILE]], name = "h", linkageName = "_h", flags = "Virtual|Definition">
#sp = #debuginfo.subprogram<compileUnit = @unit, file = #a, name = "f", linkageName = "_f">
#sp_cu = #debuginfo.subprogram<compileUnit = #cu, file = #a, name = "g", linkageName = "_g", flags = "Definition"> : !debuginfo.unresolved<(tensor<2xf32>) -> ()>
#sp_flags = #debuginfo.subprogram<flags = " Definition | Virtual ", compileUnit = unit, file = #a, name = "h", linkageName = "_h">

// Local variables: DIFlags bare for one keyword (Public spans two bits),
// quoted for several; the inheritance bit names its three keywords.
// CHECK-DAG: #[[LV_NONE:local_variable[0-9]*]] = #debuginfo.local_variable<name = "x", line = #{{loc[0-9]*}}, scope = @f::@inner, alignInBits = 32>{{$}}
// CHECK-DAG: #[[LV_PUBLIC:local_variable[0-9]*]] = #debuginfo.local_variable<name = "y", line = #{{loc[0-9]*}}, scope = @f, alignInBits = 0, flags = Public> : !debuginfo.unresolved<f32>
// CHECK-DAG: #[[LV_TWO:local_variable[0-9]*]] = #debuginfo.local_variable<name = "z", line = #{{loc[0-9]*}}, scope = @f, alignInBits = 0, flags = "Private|Artificial">
// CHECK-DAG: #[[LV_INH:local_variable[0-9]*]] = #debuginfo.local_variable<name = "w", line = #{{loc[0-9]*}}, scope = @f, alignInBits = 0, flags = "SingleInheritance|MultipleInheritance|VirtualInheritance">
#lv_none = #debuginfo.local_variable<name = "x", line = loc("src/a.py":3:1), scope = @f::@inner, alignInBits = 32, flags = Zero>
#lv_public = #debuginfo.local_variable<name = "y", line = loc("src/a.py":4:1), scope = @f, alignInBits = 0, flags = "Private|Protected"> : !debuginfo.unresolved<f32>
#lv_two = #debuginfo.local_variable<name = "z", line = loc("src/a.py":5:1 to 5:9), scope = @f, alignInBits = 0, flags = "Artificial|Private">
#lv_inh = #debuginfo.local_variable<name = "w", line = loc("src/a.py":6:1), scope = @f, alignInBits = 0, flags = MultipleInheritance>

// Bounds print only their non-zero entries; all zero is "<>".
// CHECK-DAG: #[[B_ZERO:bounds[0-9]*]] = #debuginfo.bounds<>
// CHECK-DAG: #[[B_UPPER:bounds[0-9]*]] = #debuginfo.bounds<upper = -1>
// CHECK-DAG: #[[B_ALL:bounds[0-9]*]] = #debuginfo.bounds<count = 4, lower = -2, upper = 1, stride = 2>
#b_zero = #debuginfo.bounds<>
#b_upper = #debuginfo.bounds<upper = -1>
#b_all = #debuginfo.bounds<stride = 2, upper = 1, lower = -2, count = 4>
#b_explicit_zero = #debuginfo.bounds<count = 0, stride = 0>

// Metadata entries hold any builtin attribute that answers the metadata
// interface.
// CHECK-DAG: #debuginfo.metadata<"s": "text">
// CHECK-DAG: #debuginfo.metadata<"i": 7 : i64>
// CHECK-DAG: #debuginfo.metadata<"a": [1 : i32, "x"]>
// CHECK-DAG: #debuginfo.metadata<"d": {k = 1 : i64}>
// CHECK-DAG: #debuginfo.metadata<"u": unit>
// CHECK-DAG: #debuginfo.metadata<"r": dense_resource<blob> : tensor<2xi8>>
// CHECK-DAG: #debuginfo.metadata<"l": #{{loc[0-9]*}}>
// CHECK-DAG: #debuginfo.metadata<"esc\22aped": "">
#metadata_entries = [
  #debuginfo.metadata<"s": "text">,
  #debuginfo.metadata<"i": 7>,
  #debuginfo.metadata<"a": [1 : i32, "x"]>,
  #debuginfo.metadata<"d": {k = 1}>,
  #debuginfo.metadata<"u": unit>,
  #debuginfo.metadata<"r": dense_resource<blob> : tensor<2xi8>>,
  #debuginfo.metadata<"l": loc("src/a.py":1:2 to 3:4)>,
  #debuginfo.metadata<"esc\"aped": "">
]

// The dictionary prints its entries sorted by name.
// CHECK-LABEL: module attributes
// CHECK-SAME: t.bounds = [#[[B_ZERO]], #[[B_UPPER]], #[[B_ALL]], #[[B_ZERO]]]
// CHECK-SAME: t.files = [#[[FILE]], #[[FILE]], #[[OTHER]]]
// CHECK-SAME: t.subprograms = [#[[SP]], #[[SP_CU]], #[[SP_FLAGS]]]
// CHECK-SAME: t.units = [#[[CU]], #[[CU_ALL]]]
// CHECK-SAME: t.variables = [#[[LV_NONE]], #[[LV_PUBLIC]], #[[LV_TWO]], #[[LV_INH]]]
module attributes {
  t.files = [#a, #b, #c],
  t.units = [#cu, #cu_all],
  t.subprograms = [#sp, #sp_cu, #sp_flags],
  t.variables = [#lv_none, #lv_public, #lv_two, #lv_inh],
  t.bounds = [#b_zero, #b_upper, #b_all, #b_explicit_zero],
  t.metadata = #metadata_entries
} {}

{-#
  dialect_resources: {
    builtin: {
      blob: "0x010000000102"
    }
  }
#-}
