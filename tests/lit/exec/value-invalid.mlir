// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

exec.function @extract_without_slot(%c: !exec.context<"k">) {
  // expected-error @+1 {{'exec.context_extract' op requires attribute 'slot_index'}}
  %0 = "exec.context_extract"(%c) : (!exec.context<"k">) -> i64
  exec.return
}

// -----

exec.function @extract_slot_not_index(%c: !exec.context<"k">) {
  // expected-error @+1 {{'exec.context_extract' op attribute 'slot_index' failed to satisfy constraint: index attribute}}
  %0 = "exec.context_extract"(%c) {slot_index = 1 : i64} : (!exec.context<"k">) -> i64
  exec.return
}

// -----

exec.function @extract_slot_not_integer(%c: !exec.context<"k">) {
  // expected-error @+1 {{invalid kind of attribute specified}}
  %0 = exec.context_extract %c["a"] : !exec.context<"k"> -> i64
  exec.return
}

// -----

exec.function @extract_from_a_value(%x: i64) {
  // expected-error @+1 {{'exec.context_extract' op operand #0 must be A type represents a context object., but got 'i64'}}
  %0 = exec.context_extract %x[0] : i64 -> i64
  exec.return
}

// -----

exec.function @insert_slot_not_index(%c: !exec.context<"k">, %x: i64) {
  // expected-error @+1 {{'exec.context_insert' op attribute 'slot_index' failed to satisfy constraint: index attribute}}
  %0 = "exec.context_insert"(%c, %x) <{slot_index = 1 : i32}> : (!exec.context<"k">, i64) -> !exec.context<"k">
  exec.return
}

// -----

exec.function @insert_result_not_a_context(%c: !exec.context<"k">, %x: i64) {
  // expected-error @+1 {{'exec.context_insert' op result #0 must be A type represents a context object., but got 'i64'}}
  %0 = exec.context_insert %c[0] = %x : !exec.context<"k">, i64 -> i64
  exec.return
}

// -----

exec.function @insert_type_count(%c: !exec.context<"k">, %x: i64) {
  // expected-error @+1 {{custom op 'exec.context_insert' number of operands and types do not match: got 2 operands and 1 types}}
  %0 = exec.context_insert %c[0] = %x : !exec.context<"k"> -> !exec.context<"k">
  exec.return
}

// -----

exec.function @scalar_i8() {
  // expected-error @+1 {{'exec.scalar' op result #0 must be 1-bit signless integer or 32-bit signless integer or 64-bit signless integer or 16-bit float or 32-bit float or 64-bit float or index, but got 'i8'}}
  %0 = exec.scalar 3 : i8
  exec.return
}

// -----

exec.function @scalar_types_differ() {
  // expected-error @+1 {{'exec.scalar' op failed to verify that all of {value, result} have same type}}
  %0 = "exec.scalar"() <{value = 1 : i32}> : () -> i64
  exec.return
}

// -----

exec.function @scalar_without_type() {
  // expected-error @+1 {{invalid kind of attribute specified}}
  %0 = exec.scalar [1]
  exec.return
}

// -----

exec.function @scalar_without_value() {
  // expected-error @+1 {{'exec.scalar' op requires attribute 'value'}}
  %0 = "exec.scalar"() : () -> i32
  exec.return
}

// -----

exec.function @get_type_result_not_meta(%x: i64) {
  // expected-error @+1 {{'exec.get_type' op result #0 must be A type reified as a runtime value., but got 'i64'}}
  %0 = exec.get_type(%x) : (i64) -> i64
  exec.return
}

// -----

exec.function @get_type_of_meta(%t: !exec.type<f32>) {
  // expected-error @+1 {{'exec.get_type' op operand #0 must be 1-bit signless integer}}
  %0 = exec.get_type(%t) : (!exec.type<f32>) -> !exec.type<!exec.type<f32>>
  exec.return
}

// -----

exec.function @is_defined_scalar(%x: f32) {
  // expected-error @+1 {{'exec.is_defined' op operand #0 must be memref of any type values or  or A type represents a context object. or  or An ordered stream of asynchronously executed work., but got 'f32'}}
  %0 = exec.is_defined(%x) : f32
  exec.return
}

// -----

exec.function @is_defined_result(%s: !exec.compute_stream) {
  // expected-error @+1 {{'exec.is_defined' op result #0 must be 1-bit signless integer, but got 'i32'}}
  %0 = "exec.is_defined"(%s) : (!exec.compute_stream) -> i32
  exec.return
}

// -----

exec.function @get_type_properties(%x: i64) {
  // expected-error @+1 {{invalid properties {a = 1 : i32} for op exec.get_type: this operation does not support properties}}
  %0 = "exec.get_type"(%x) <{a = 1 : i32}> : (i64) -> !exec.type<i64>
  exec.return
}
