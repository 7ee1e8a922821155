// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode --emit-bytecode-version=5 | tarsel-opt | FileCheck %s
// RUN: tarsel-opt %s --mlir-print-op-generic | tarsel-opt | FileCheck %s

// Every op of the program dialect prints in its own form and reads back
// through text, bytecode (current and version 5) and the generic form.

// CHECK-LABEL: zulk.data_segment {
// CHECK-NEXT:    zulk.data_record dense<[1, 2, 3, 4]> : tensor<4xi8> alignment = 64
// CHECK-NEXT:    zulk.data_record array<i8: 1, 2, 3, 4> alignment = 16
// CHECK-NEXT:    zulk.data_record array<i8> alignment = 1 {tag = "empty"}
// CHECK-NEXT:  }
zulk.data_segment {
  zulk.data_record dense<[1, 2, 3, 4]> : tensor<4xi8> alignment = 64
  zulk.data_record array<i8: 1, 2, 3, 4> alignment = 16
  zulk.data_record array<i8> alignment = 1 {tag = "empty"}
}
// CHECK-NEXT:  zulk.data_segment {
// CHECK-NEXT:  }
zulk.data_segment {
}

// The symbol attribute is written stripped, with its fields in declaration
// order; an empty dictionary is not written.
// CHECK-NEXT:  zulk.symbol @main <kind = function, name = "main", type = (!zulk.type<"Context" : []>) -> !zulk.reg, output_intents = [#udml.intent<return>]>
zulk.symbol @main <name = "main", output_intents = [#udml.intent<return>], kind = function, type = (!zulk.type<"Context" : []>) -> !zulk.reg, attributes = {}>
// CHECK-NEXT:  zulk.symbol @conv <kind = kernel, name = "conv", type = (i32) -> i32, output_intents = [#udml.intent<out>], attributes = {exec.lumora_model}> {note = 1 : i64}
zulk.symbol @conv #zulk.symbol<kind = "kernel", name = "conv", type = (i32) -> i32, output_intents = [#udml.intent<out>], attributes = {exec.lumora_model}> {note = 1}
// CHECK-NEXT:  zulk.symbol @delegate <kind = delegate, name = "d", type = () -> (), output_intents = []>
zulk.symbol @delegate <kind = delegate, name = "d", type = () -> (), output_intents = []>

// CHECK-LABEL: zulk.function @main(%arg0: !zulk.reg) outs = (%arg1: !zulk.reg) attributes {tag = "x"} {
// CHECK-NEXT:    %[[R:.*]] = zulk.value {note = "in"}
// CHECK-NEXT:    %[[S:.*]] = zulk.value
// CHECK-NEXT:    zulk.region "default_entrypoint" {
// CHECK-NEXT:      zulk.move %arg0 to %[[R]]
// CHECK-NEXT:      zulk.load_imm %[[R]] {imm = 42 : i64}
// CHECK-NEXT:      zulk.load_imm %[[R]] {imm = 2.500000e+00 : f32}
// CHECK-NEXT:      zulk.load_imm %[[R]] {imm = 7 : index}
// CHECK-NEXT:      zulk.load_ds %[[R]] {data_segment = #zulk.data_ref<segment = 0, record = 2, offset = 16>}
// CHECK-NEXT:      zulk.load_ds %[[R]] {data_segment = #zulk.data_ref<segment = -1, record = -1, offset = -1>}
// CHECK-NEXT:      zulk.get_context %arg0[3] outs = (%[[R]])
// CHECK-NEXT:      zulk.set_context %arg0[-2] = %[[R]] {note}
// CHECK-NEXT:      zulk.label "head" :
// CHECK-NEXT:      zulk.label "tail" : {note}
// CHECK-NEXT:      zulk.jump -> "head"
// CHECK-NEXT:      zulk.jump -> 12 : ui32 {note}
// CHECK-NEXT:      zulk.branch %[[R]] -> "tail"
// CHECK-NEXT:      zulk.branch %[[S]] -> 0 : ui32
// CHECK-NEXT:      zulk.call dispatch @conv(%arg0) outs = (%arg1)
// CHECK-NEXT:      zulk.call @conv(%arg0, %[[R]])
// CHECK-NEXT:      zulk.call @conv() {arg_attrs = [{}], res_attrs = [{a}]}
// CHECK-NEXT:      zulk.invoke_region<"r1">
// CHECK-NEXT:      zulk.invoke_region<"missing"> {note}
// CHECK-NEXT:      zulk.async_invoke_region<"r1"> (%arg0, %[[R]])
// CHECK-NEXT:      zulk.async_invoke_region<"r1"> ()
// CHECK-NEXT:      zulk.call @conv(%arg0) outs = (%arg1)
// CHECK-NEXT:      zulk.invoke_region<"r1">
// CHECK-NEXT:    }
// CHECK-NEXT:    zulk.region "r1" attributes {note} {
// CHECK-NEXT:    }
// CHECK-NEXT:  }
zulk.function @main(%a: !zulk.reg) outs = (%o: !zulk.reg) attributes {tag = "x"} {
  %r = zulk.value {note = "in"}
  %s = zulk.value
  zulk.region "default_entrypoint" {
    zulk.move %a to %r
    zulk.load_imm %r {imm = 42 : i64}
    zulk.load_imm %r {imm = 2.5 : f32}
    zulk.load_imm %r {imm = 7 : index}
    zulk.load_ds %r {data_segment = #zulk.data_ref<segment = 0, offset = 16, record = 2>}
    zulk.load_ds %r {data_segment = #zulk.data_ref<segment = -1, record = -1, offset = -1>}
    zulk.get_context %a[3] outs = (%r)
    zulk.set_context %a[-2] = %r {note}
    zulk.label "head" :
    zulk.label "tail" : {note}
    zulk.jump -> "head"
    zulk.jump -> 12 : ui32 {note}
    zulk.branch %r -> "tail"
    zulk.branch %s -> 0 : ui32
    zulk.call dispatch @conv(%a) outs = (%o)
    zulk.call @conv(%a, %r) outs = ()
    zulk.call @conv() {arg_attrs = [{}], res_attrs = [{a}]}
    zulk.invoke_region<"r1">
    zulk.invoke_region<"missing"> {note}
    zulk.async_invoke_region<"r1"> (%a, %r)
    zulk.async_invoke_region<"r1"> ()
    "zulk.call"(%a, %o) <{callee = @conv, operand_segment_sizes = array<i32: 1, 1>}> : (!zulk.reg, !zulk.reg) -> ()
    "zulk.invoke_region"() <{region_name = "r1"}> : () -> ()
  }
  zulk.region "r1" attributes {note} {
  }
}

// A body without ops is written by its argument types and reads back.
// CHECK-LABEL: zulk.function @conv(!zulk.reg) outs = (!zulk.reg){{$}}
zulk.function @conv(!zulk.reg) outs = (!zulk.reg)

// CHECK-LABEL: zulk.function @delegate(){{$}}
zulk.function @delegate()

// CHECK-LABEL: zulk.program {
// CHECK-NEXT:    zulk.symbol @inner <kind = function, name = "inner", type = () -> (), output_intents = []>
// CHECK-NEXT:  }
zulk.program {
  zulk.symbol @inner <kind = function, name = "inner", type = () -> (), output_intents = []>
}

// CHECK-NEXT:  zulk.header attributes {level = 1 : i64} {
// CHECK-NEXT:  ^bb0(%{{.*}}: i32):
// CHECK-NEXT:  }
zulk.header attributes {level = 1} {
^bb0(%x: i32):
}
