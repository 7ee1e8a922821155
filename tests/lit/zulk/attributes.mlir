// RUN: tarsel-opt %s | FileCheck %s
// RUN: tarsel-opt %s --emit-bytecode | tarsel-opt | FileCheck %s

// The types and attributes of the program dialect read their fields in any
// order and print them in declaration order.

// CHECK-LABEL: zulk.symbol @types
// CHECK-SAME: type = (!zulk.reg, !zulk.type<"Context" : []>, !zulk.type<"" : []>, !zulk.type<"NDArray" : [f32, 2]>, !zulk.type<"q\22x" : []>) -> ()
zulk.symbol @types <kind = function, name = "types", type = (!zulk.reg, !zulk.type<"Context" : []>, !zulk.type<"" : []>, !zulk.type<"NDArray" : [f32, 2]>, !zulk.type<"q\22x" : []>) -> (), output_intents = []>

// CHECK-LABEL: zulk.symbol @attrs
// CHECK-SAME: attributes = {e = #zulk.enum<value = -3, valueName = "x">, f = #zulk.enum<value = 1, valueName = "copy_return">, r = #zulk.data_ref<segment = -2147483648, record = 0, offset = 9223372036854775807>}
zulk.symbol @attrs <kind = kernel, name = "attrs", type = () -> (), output_intents = [], attributes = {
  e = #zulk.enum<valueName = "x", value = -3>,
  f = #zulk.enum<value = 1, valueName = "copy_return">,
  r = #zulk.data_ref<offset = 9223372036854775807, record = 0, segment = -2147483648>}>

// A full symbol attribute as a value of another attribute.
// CHECK-LABEL: zulk.symbol @nested
// CHECK-SAME: attributes = {s = #zulk.symbol<kind = delegate, name = "d", type = (i8) -> (), output_intents = []>}
zulk.symbol @nested <kind = kernel, name = "nested", type = () -> (), output_intents = [], attributes = {
  s = #zulk.symbol<type = (i8) -> (), output_intents = [], name = "d", kind = "delegate", attributes = {}>}>
